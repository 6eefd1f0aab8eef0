#include "composants/indicateur_progression.hpp"

#include <QPainter>

namespace quillax {

namespace {

constexpr int PAS_DEGRES = 12;
constexpr int IMAGE_MS = 16;

}  // namespace

IndicateurProgression::IndicateurProgression(int diametre, QWidget* parent) : QWidget(parent) {
  setFixedSize(diametre, diametre);
  minuteur_.setInterval(IMAGE_MS);
  connect(&minuteur_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + PAS_DEGRES) % 360;
    update();
  });
}

void IndicateurProgression::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  const qreal trait = width() / 8.0;
  QPen crayon(palette().color(QPalette::Highlight), trait);
  crayon.setCapStyle(Qt::RoundCap);
  peintre.setPen(crayon);
  const QRectF cercle = QRectF(rect()).adjusted(trait, trait, -trait, -trait);
  peintre.drawArc(cercle, -angle_ * 16, 270 * 16);
}

void IndicateurProgression::showEvent(QShowEvent*) { minuteur_.start(); }

void IndicateurProgression::hideEvent(QHideEvent*) { minuteur_.stop(); }

}  // namespace quillax
