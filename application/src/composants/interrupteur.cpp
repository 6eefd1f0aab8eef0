/*
 * Paints a checkable button as a switch, leaving the toggling itself to QAbstractButton. Each
 * paint reads the checked and enabled states and the palette afresh, and the two colour methods
 * turn them into the track's and the thumb's fill.
 */
#include "composants/interrupteur.hpp"

#include <QPainter>

#include "apparence/theme.hpp"

namespace quillax {

Interrupteur::Interrupteur(QWidget* parent) : QAbstractButton(parent) {
  setCheckable(true);
  setCursor(Qt::PointingHandCursor);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QColor Interrupteur::couleurPiste() const {
  const QColor couleur = isChecked() ? palette().color(QPalette::Highlight) : Qt::transparent;
  // Scales the colour's own opacity, so the transparent track of an off switch stays invisible
  // when disabled (0 x 0.38 = 0).
  return isEnabled() ? couleur : attenuee(couleur, couleur.alphaF() * 0.38);
}

QColor Interrupteur::couleurPouce() const {
  const QColor couleur = isChecked() ? palette().color(QPalette::HighlightedText)
                                     : attenuee(palette().color(QPalette::WindowText), 0.55);
  return isEnabled() ? couleur : attenuee(couleur, couleur.alphaF() * 0.38);
}

void Interrupteur::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  // The inset leaves room for the outline: half of its 1.5 pixels falls outside the track.
  const QRectF piste = QRectF(rect()).adjusted(1, 1, -1, -1);
  const qreal rayon = piste.height() / 2;
  peintre.setBrush(couleurPiste());
  peintre.setPen(isChecked() ? QPen(Qt::NoPen)
                             : QPen(attenuee(palette().color(QPalette::WindowText), isEnabled() ? 0.45 : 0.17), 1.5));
  peintre.drawRoundedRect(piste, rayon, rayon);
  // At 40 by 22 the track is 38 by 20 and the thumb 12 wide, its left edge at 23 when on and at 5
  // when off.
  const qreal diametre = piste.height() - 8;
  const qreal x = isChecked() ? piste.right() - 4 - diametre : piste.left() + 4;
  peintre.setPen(Qt::NoPen);
  peintre.setBrush(couleurPouce());
  peintre.drawEllipse(QRectF(x, piste.top() + 4, diametre, diametre));
}

}  // namespace quillax
