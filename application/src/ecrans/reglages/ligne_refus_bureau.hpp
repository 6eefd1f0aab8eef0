#pragma once

#include <QPushButton>
#include <QWidget>

#include "moteur/api.hpp"
#include "noyau/tache.hpp"

namespace quillax {

// The settings row that has the desktop forget a refusal of screenshots. Under Wayland the
// desktop asks once whether Quillax may take screenshots and keeps the answer, with no place
// in its own settings to change it for a program outside a sandbox.
class LigneRefusBureau : public QWidget {
  Q_OBJECT

 public:
  static inline const QString MESSAGE_OUBLIE =
      QStringLiteral("Refus oublié: le bureau vous demandera de nouveau à la prochaine capture.");
  static inline const QString MESSAGE_RIEN =
      QStringLiteral("Le bureau ne retient aucun refus: les captures sont autorisées ou la question reste à venir.");

  explicit LigneRefusBureau(ApiQuillax& api, QWidget* parent = nullptr);

  QPushButton* bouton() const { return bouton_; }
  Tache<void> oublier();

 private:
  ApiQuillax& api_;
  QPushButton* bouton_;
};

}  // namespace quillax
