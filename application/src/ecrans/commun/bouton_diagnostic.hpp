#pragma once

#include <QPushButton>

#include "ecrans/contexte.hpp"
#include "noyau/tache.hpp"

namespace quillax {

// Copies a fresh diagnostic report to the clipboard and says so in the window's
// notification bar.
class BoutonDiagnostic : public QPushButton {
  Q_OBJECT

 public:
  explicit BoutonDiagnostic(Contexte contexte, QWidget* parent = nullptr);

  bool copieEnCours() const { return _copieEnCours; }

 protected:
  void changeEvent(QEvent* evenement) override;

 private:
  Tache<void> _copier();
  void redessiner();

  Contexte contexte_;
  bool _copieEnCours = false;
};

}  // namespace quillax
