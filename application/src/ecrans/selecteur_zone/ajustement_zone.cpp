/*
 * Computes how a selection changes under a handle drag, a move or an arrow key, with functions
 * that keep no state. _priseSous names what the pointer holds, and _tirer applies the offset,
 * measured from the starting zone, to the edges that grip carries. The changes start from
 * _zoneEntiere, so the later clamps work on rounded edges already inside the picture.
 */
#include "ecrans/selecteur_zone/ajustement_zone.hpp"

#include <Qt>
#include <algorithm>
#include <cmath>

#include "ecrans/selecteur_zone/peintre_selecteur.hpp"

namespace quillax {

namespace {

// The edges a handle carries: left, top, right, bottom.
struct Bords {
  bool gauche = false;
  bool haut = false;
  bool droite = false;
  bool bas = false;
};

// Aucune gives no edge, so _tirer then returns the starting zone merely rounded and bounded.
// Dedans is handled by _tirer before it gets here.
Bords bordsDe(Prise prise) {
  switch (prise) {
    case Prise::HautGauche: return {true, true, false, false};
    case Prise::Haut: return {false, true, false, false};
    case Prise::HautDroite: return {false, true, true, false};
    case Prise::Droite: return {false, false, true, false};
    case Prise::BasDroite: return {false, false, true, true};
    case Prise::Bas: return {false, false, false, true};
    case Prise::BasGauche: return {true, false, false, true};
    case Prise::Gauche: return {true, false, false, false};
    case Prise::Aucune:
    case Prise::Dedans: break;
  }
  return {};
}

// One axis of a side being dragged: the moving edge stays at least COTE_MIN_ZONE from the
// fixed one and inside [0, limite].
double bordBas(double valeur, double oppose) { return std::clamp(valeur, 0.0, std::max(0.0, oppose - COTE_MIN_ZONE)); }
// std::clamp needs a lower bound no greater than the upper one. Near the picture's edge oppose +
// COTE_MIN_ZONE can pass limite, and std::min then pins the result to limite; std::max does the
// mirrored job in bordBas.
double bordHaut(double valeur, double oppose, double limite) {
  return std::clamp(valeur, std::min(limite, oppose + COTE_MIN_ZONE), limite);
}

}  // namespace

std::array<QPointF, 8> _centresPoignees(QRectF s) {
  const double cx = s.center().x(), cy = s.center().y();
  return {QPointF(s.left(), s.top()),     QPointF(cx, s.top()),     QPointF(s.right(), s.top()),
          QPointF(s.right(), cy),         QPointF(s.right(), s.bottom()), QPointF(cx, s.bottom()),
          QPointF(s.left(), s.bottom()),  QPointF(s.left(), cy)};
}

Prise _priseSous(QPointF point, QRectF selection) {
  const std::array<QPointF, 8> centres = _centresPoignees(selection);
  std::optional<int> proche;
  double meilleure = 0;
  for (int i = 0; i < 8; ++i) {
    const QPointF d = point - centres[i];
    // Taking the larger of the two offsets makes the grip a square, reaching 8 / 2 + 7 = 11 pixels
    // from the centre. A point 10 across and 11 down is caught; one 12 across is not. On a small
    // selection the grips overlap and the nearest wins, the earlier one on a tie.
    const double distance = std::max(std::abs(d.x()), std::abs(d.y()));
    if (distance <= COTE_POIGNEE / 2 + PRISE_POIGNEE && (!proche || distance < meilleure)) {
      proche = i;
      meilleure = distance;
    }
  }
  // Relies on _centresPoignees and Prise sharing one order: index 2 gives HautGauche + 2, which is
  // HautDroite. Handles are answered before the inside, so a point just within a corner resizes
  // rather than moves.
  if (proche) return static_cast<Prise>(static_cast<int>(Prise::HautGauche) + *proche);
  return selection.contains(point) ? Prise::Dedans : Prise::Aucune;
}

QRectF _zoneEntiere(QRectF zone, QSizeF image) {
  const double w = image.width(), h = image.height();
  const double min = COTE_MIN_ZONE;
  double gauche = std::clamp(std::round(zone.left()), 0.0, w);
  double haut = std::clamp(std::round(zone.top()), 0.0, h);
  double droite = std::clamp(std::round(zone.right()), 0.0, w);
  double bas = std::clamp(std::round(zone.bottom()), 0.0, h);
  // Grown towards the right and the bottom, or the other way at the picture's edge.
  if (droite - gauche < min) {
    droite = std::min(w, gauche + min);
    gauche = std::max(0.0, droite - min);
  }
  if (bas - haut < min) {
    bas = std::min(h, haut + min);
    haut = std::max(0.0, bas - min);
  }
  return QRectF(QPointF(gauche, haut), QPointF(droite, bas));
}

QRectF _deplacer(QRectF zone, QPointF ecart, QSizeF image) {
  const QRectF depart = _zoneEntiere(zone, image);
  // The upper bound cannot be negative, since _zoneEntiere has already fitted the zone in the
  // picture. In a picture 1920 wide, a zone from 1000 to 1800 moved by 200 stops at 1920 - 800 =
  // 1120.
  const double gauche = std::clamp(depart.left() + std::round(ecart.x()), 0.0, image.width() - depart.width());
  const double haut = std::clamp(depart.top() + std::round(ecart.y()), 0.0, image.height() - depart.height());
  return QRectF(QPointF(gauche, haut), depart.size());
}

QRectF _redimensionner(QRectF zone, QPointF ecart, QSizeF image) {
  const QRectF depart = _zoneEntiere(zone, image);
  const double droite = bordHaut(depart.right() + std::round(ecart.x()), depart.left(), image.width());
  const double bas = bordHaut(depart.bottom() + std::round(ecart.y()), depart.top(), image.height());
  return QRectF(depart.topLeft(), QPointF(droite, bas));
}

QRectF _tirer(Prise prise, QRectF depart, QPointF ecart, QSizeF image) {
  if (prise == Prise::Dedans) return _deplacer(depart, ecart, image);
  const QRectF zone = _zoneEntiere(depart, image);
  const Bords bords = bordsDe(prise);
  const double dx = std::round(ecart.x()), dy = std::round(ecart.y());
  double gauche = zone.left(), haut = zone.top(), droite = zone.right(), bas = zone.bottom();
  // No grip carries both left and right, or both top and bottom, so the opposite edge passed here
  // still has its starting value. Pulling the left edge far past the right one stops it at droite
  // - COTE_MIN_ZONE.
  if (bords.gauche) gauche = bordBas(gauche + dx, droite);
  if (bords.droite) droite = bordHaut(droite + dx, gauche, image.width());
  if (bords.haut) haut = bordBas(haut + dy, bas);
  if (bords.bas) bas = bordHaut(bas + dy, haut, image.height());
  return QRectF(QPointF(gauche, haut), QPointF(droite, bas));
}

QPointF _pasFleche(int touche, bool grand) {
  const double pas = grand ? 10 : 1;
  switch (touche) {
    case Qt::Key_Left: return {-pas, 0};
    case Qt::Key_Right: return {pas, 0};
    case Qt::Key_Up: return {0, -pas};
    case Qt::Key_Down: return {0, pas};
    // Any other key gives a zero step, which moves nothing.
    default: return {};
  }
}

}  // namespace quillax
