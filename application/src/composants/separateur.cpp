/*
 * Fills its one-pixel strip with the palette's text colour, read at each paint so that a repaint
 * follows a changed palette.
 */
#include "composants/separateur.hpp"

#include <QPainter>

#include "apparence/theme.hpp"

namespace quillax {

Separateur::Separateur(QWidget* parent) : QWidget(parent) {
  setFixedHeight(1);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
}

void Separateur::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.fillRect(rect(), attenuee(palette().color(QPalette::WindowText), 0.10));
}

}  // namespace quillax
