#pragma once

#include <QByteArray>
#include <QWidget>
#include <functional>

#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class TexteLimite;
class ZoneApercu;

// One window of the picker: its preview over its application, size and title. Pressing it
// chooses the window.
class CarteFenetre : public QWidget {
  Q_OBJECT

 public:
  enum class EtatApercu { absent, attente, image, echec };

  CarteFenetre(Fenetre fenetre, std::function<void()> choisir, QWidget* parent = nullptr);

  const Fenetre& fenetre() const { return fenetre_; }
  // Shows `apercu` once it has arrived; the first preview given is the one kept.
  void definirApercu(Tache<QByteArray> apercu);
  EtatApercu etatApercu() const;
  bool survolee() const { return survolee_; }
  QColor couleurBordure() const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void enterEvent(QEnterEvent* evenement) override;
  void leaveEvent(QEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;

 private:
  Tache<void> _attendre(Tache<QByteArray> apercu);

  Fenetre fenetre_;
  std::function<void()> choisir_;
  ZoneApercu* apercu_;
  bool survolee_ = false;
};

}  // namespace quillax
