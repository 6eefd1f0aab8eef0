/*
 * Turns an arc for as long as the widget is shown: showEvent starts the timer, each tick advances
 * the angle and requests a repaint, and hideEvent stops the ticks.
 */
#include "composants/indicateur_progression.hpp"

#include <QPainter>

namespace quillax {

IndicateurProgression::IndicateurProgression(int diametre, QWidget* parent) : QWidget(parent) {
  setFixedSize(diametre, diametre);
  minuteur_.setInterval(IMAGE_MS);
  connect(&minuteur_, &QTimer::timeout, this, [this] {
    // 360 / 12 makes 30 steps, so a turn takes about 480 ms.
    angle_ = (angle_ + PAS_DEGRES) % 360;
    update();
  });
}

void IndicateurProgression::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  dessiner(peintre, rect(), palette().color(QPalette::Highlight), angle_);
}

void IndicateurProgression::dessiner(QPainter& peintre, const QRectF& boite, const QColor& couleur, int angle) {
  peintre.save();
  peintre.setRenderHint(QPainter::Antialiasing);
  const qreal trait = boite.width() / 8.0;
  QPen crayon(couleur, trait);
  crayon.setCapStyle(Qt::RoundCap);
  peintre.setPen(crayon);
  // The pen straddles the outline, so without an inset half the stroke would be cut off.
  const QRectF cercle = boite.adjusted(trait, trait, -trait, -trait);
  // Qt counts sixteenths of a degree, counterclockwise; the minus makes it turn clockwise.
  peintre.drawArc(cercle, -angle * 16, 270 * 16);
  peintre.restore();
}

void IndicateurProgression::showEvent(QShowEvent*) { minuteur_.start(); }

void IndicateurProgression::hideEvent(QHideEvent*) { minuteur_.stop(); }

}  // namespace quillax
