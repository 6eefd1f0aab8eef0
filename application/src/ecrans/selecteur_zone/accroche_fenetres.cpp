/*
 * Works out what stays visible of each window in a stack ordered from the top, and which window
 * lies under a point.
 */
#include "ecrans/selecteur_zone/accroche_fenetres.hpp"

#include <QRegion>

namespace quillax {

std::vector<FenetreVisible> _fenetresVisibles(const std::vector<QRect>& pile) {
  std::vector<FenetreVisible> fenetres;
  QRegion dessus;
  for (const QRect& brute : pile) {
    // dessus holds the windows already passed. If a 100x50 window has its left 40 columns covered,
    // its visible rectangle is 60 wide; separate remaining pieces share one rectangle around them
    // all.
    const QRegion reste = QRegion(brute).subtracted(dessus);
    if (!reste.isEmpty()) fenetres.push_back({brute, reste.boundingRect()});
    dessus += brute;
  }
  return fenetres;
}

std::optional<FenetreVisible> _fenetreVisibleSous(QPointF point, const std::vector<FenetreVisible>& fenetres) {
  // The topmost window whose bounds hold the point is the one seen there.
  for (const FenetreVisible& f : fenetres)
    if (QRectF(f.brute).contains(point)) return f;
  return std::nullopt;
}

std::optional<QRect> _fenetreSous(QPointF point, const std::vector<FenetreVisible>& fenetres) {
  const std::optional<FenetreVisible> fenetre = _fenetreVisibleSous(point, fenetres);
  if (!fenetre) return std::nullopt;
  return fenetre->visible;
}

}  // namespace quillax
