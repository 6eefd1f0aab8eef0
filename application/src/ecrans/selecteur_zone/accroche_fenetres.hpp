#pragma once

#include <QPointF>
#include <QRect>
#include <optional>
#include <vector>

namespace quillax {

// The windows the area selector snaps to, in picture pixels: each one's bounds and the rectangle
// around what of it is not hidden by the windows above it.
struct FenetreVisible {
  QRect brute;
  QRect visible;
  friend bool operator==(const FenetreVisible&, const FenetreVisible&) = default;
};

// From the windows' bounds, topmost first; windows hidden entirely are left out.
std::vector<FenetreVisible> _fenetresVisibles(const std::vector<QRect>& pile);
// The topmost window under a picture point.
std::optional<FenetreVisible> _fenetreVisibleSous(QPointF point, const std::vector<FenetreVisible>& fenetres);
// Its visible rectangle.
std::optional<QRect> _fenetreSous(QPointF point, const std::vector<FenetreVisible>& fenetres);

}  // namespace quillax
