/*
 * Fills a fixed-size widget with the palette's highlight colour, read anew at each paint.
 */
#include "composants/barre_accent.hpp"

#include <QPainter>

namespace quillax {

BarreAccent::BarreAccent(int largeur, int hauteur, QWidget* parent) : QWidget(parent) {
  setFixedSize(largeur, hauteur);
}

void BarreAccent::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.fillRect(rect(), palette().color(QPalette::Highlight));
}

}  // namespace quillax
