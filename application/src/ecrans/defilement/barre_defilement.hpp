#pragma once

#include <QWidget>

#include "capture/barre_defilement.hpp"

class QCheckBox;
class QLabel;

namespace quillax {

// The scrolling capture's control bar: a small window of its own, above the others and
// beside the area (to its right, else its left, below or above, whichever the screen has room
// for), with the height gathered, the bottom of the growing page, "Je fais défiler" (the user
// scrolls, the engine only grabs; checked and fixed where the engine cannot scroll),
// "Terminer" (Entrée) and "Annuler" (Échap).
class FenetreDefilement : public QWidget, public BarreDefilement {
 public:
  FenetreDefilement();

  void montrer(const QRect& zone, bool automatique) override;
  void avancer(int hauteur, const QImage& apercu) override;
  Choix choix() const override { return choix_; }
  bool manuel() const override;

 protected:
  void keyPressEvent(QKeyEvent* evenement) override;
  void closeEvent(QCloseEvent* evenement) override;

 private:
  void _choisir(Choix choix);

  QLabel* hauteur_;
  QLabel* apercu_;
  QCheckBox* manuel_;
  Choix choix_ = Choix::aucun;
};

// Where the bar stands beside the area within the screen; the area itself is never covered
// unless the screen has no room around it, and then the bar sits in the screen's top corner.
QPoint placeBarre(const QRect& zone, QSize barre, const QRect& ecran);

}  // namespace quillax
