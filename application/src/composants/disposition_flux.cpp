#include "composants/disposition_flux.hpp"

#include <QWidget>
#include <algorithm>

namespace quillax {

DispositionFlux::DispositionFlux(int espacement, QWidget* parent) : QLayout(parent), espacement_(espacement) {
  setContentsMargins(0, 0, 0, 0);
}

DispositionFlux::~DispositionFlux() {
  while (QLayoutItem* element = takeAt(0)) delete element;
}

void DispositionFlux::addItem(QLayoutItem* element) { elements_.append(element); }

QLayoutItem* DispositionFlux::takeAt(int indice) {
  return indice >= 0 && indice < elements_.size() ? elements_.takeAt(indice) : nullptr;
}

QSize DispositionFlux::minimumSize() const {
  QSize taille;
  for (const QLayoutItem* element : elements_) taille = taille.expandedTo(element->minimumSize());
  return taille;
}

void DispositionFlux::setGeometry(const QRect& zone) {
  QLayout::setGeometry(zone);
  disposer(zone, true);
}

int DispositionFlux::disposer(const QRect& zone, bool appliquer) const {
  int x = zone.x(), y = zone.y(), hauteurLigne = 0;
  for (QLayoutItem* element : elements_) {
    if (element->widget() && element->widget()->isHidden()) continue;
    const QSize taille = element->sizeHint();
    if (x > zone.x() && x + taille.width() > zone.right() + 1) {
      x = zone.x();
      y += hauteurLigne + espacement_;
      hauteurLigne = 0;
    }
    if (appliquer) element->setGeometry(QRect(QPoint(x, y), taille));
    x += taille.width() + espacement_;
    hauteurLigne = std::max(hauteurLigne, taille.height());
  }
  return y + hauteurLigne - zone.y();
}

}  // namespace quillax
