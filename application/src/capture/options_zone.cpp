/*
 * Scales and clips desktop windows to the picture of a display, keeping their stacking order for
 * the area selector.
 */
#include "capture/options_zone.hpp"

#include <QRectF>
#include <algorithm>
#include <climits>

namespace quillax {

std::vector<FenetreDansLImage> fenetresDansLImage(const std::vector<Fenetre>& fenetres, QRect bornes, QSize image) {
  std::vector<const Fenetre*> pile;
  for (const Fenetre& f : fenetres) pile.push_back(&f);
  std::stable_sort(pile.begin(), pile.end(), [](const Fenetre* a, const Fenetre* b) {
    return a->empilement.value_or(INT_MAX) < b->empilement.value_or(INT_MAX);
  });
  std::vector<FenetreDansLImage> placees;
  // Empty bounds would divide by zero below.
  if (bornes.isEmpty() || image.isEmpty()) return placees;
  // Bounds of 1920x1080 at 1920,0 with a 3840x2160 picture give factors of 2: a 400x300 window at
  // 2020,50 lands at 200,100 as 800x600.
  const double ex = double(image.width()) / bornes.width();
  const double ey = double(image.height()) / bornes.height();
  const QRect dansLImage(QPoint(0, 0), image);
  for (const Fenetre* f : pile) {
    const QRectF place((f->gauche - bornes.left()) * ex, (f->haut - bornes.top()) * ey, f->largeur * ex, f->hauteur * ey);
    // toAlignedRect rounds outwards, so a scaled window keeps its partly covered edge pixels.
    const QRect rectangle = place.toAlignedRect() & dansLImage;
    if (!rectangle.isEmpty()) placees.push_back({*f, rectangle});
  }
  return placees;
}

std::vector<QRect> rectangles(const std::vector<FenetreDansLImage>& fenetres) {
  std::vector<QRect> liste;
  for (const FenetreDansLImage& f : fenetres) liste.push_back(f.rectangle);
  return liste;
}

}  // namespace quillax
