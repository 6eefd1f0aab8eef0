/*
 * Places items from left to right and opens a new line when the next one would overflow. Measuring
 * and placing share disposer, which gathers a line, then closes it once its height is known. The
 * layout owns its items until takeAt hands them over.
 */
#include "composants/disposition_flux.hpp"

#include <QWidget>
#include <algorithm>
#include <utility>
#include <vector>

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
  const QMargins marges = contentsMargins();
  return taille + QSize(marges.left() + marges.right(), marges.top() + marges.bottom());
}

void DispositionFlux::setGeometry(const QRect& zone) {
  QLayout::setGeometry(zone);
  disposer(zone, true);
}

int DispositionFlux::disposer(const QRect& zone, bool appliquer) const {
  const QMargins marges = contentsMargins();
  const QRect interieur = zone.marginsRemoved(marges);
  // One line at a time, so that the items of a line share its middle.
  std::vector<std::pair<QLayoutItem*, QSize>> ligne;
  int y = interieur.y(), largeurLigne = 0, hauteurLigne = 0;
  auto fermerLigne = [&] {
    if (appliquer) {
      int x = interieur.x();
      for (const auto& [element, taille] : ligne) {
        // Centres the item in its line: one 20 high in a line of 30 starts 5 lower.
        element->setGeometry(QRect(QPoint(x, y + (hauteurLigne - taille.height()) / 2), taille));
        x += taille.width() + espacement_;
      }
    }
    y += hauteurLigne + espacement_;
    ligne.clear();
    largeurLigne = hauteurLigne = 0;
  };
  for (QLayoutItem* element : elements_) {
    // Hidden widgets take neither room nor spacing.
    if (element->widget() && element->widget()->isHidden()) continue;
    const QSize taille = element->sizeHint();
    // With a width of 100 and a spacing of 10, items of 40, 40 and 30 break before the third: 90 +
    // 10 + 30 is 130. An item too wide for any line still gets one, since an empty line is not
    // closed.
    if (!ligne.empty() && largeurLigne + espacement_ + taille.width() > interieur.width()) fermerLigne();
    largeurLigne += (ligne.empty() ? 0 : espacement_) + taille.width();
    hauteurLigne = std::max(hauteurLigne, taille.height());
    ligne.emplace_back(element, taille);
  }
  const bool vide = y == interieur.y() && ligne.empty();
  if (!ligne.empty()) fermerLigne();
  // Closing a line adds a spacing below it, which is taken off after the last: two lines of 20
  // spaced by 10 move y by 60 and give 50. With nothing shown, the subtraction would give a
  // negative height.
  const int hauteur = vide ? 0 : y - espacement_ - interieur.y();
  return hauteur + marges.top() + marges.bottom();
}

}  // namespace quillax
