#pragma once

#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <array>
#include <optional>

namespace quillax {

// The adjustment of a selection kept after its drag, in picture pixels: by its handles, by a
// drag inside it and by the arrow keys. Every result lies inside the picture, whole pixels, and
// at least COTE_MIN_ZONE on each side, so that it can always be confirmed.

// What lies under the pointer: one of the eight handles, the inside, or nothing of the selection.
enum class Prise { Aucune, Dedans, HautGauche, Haut, HautDroite, Droite, BasDroite, Bas, BasGauche, Gauche };

// Side of a handle's square and reach of its grip around it, in logical pixels.
inline constexpr double COTE_POIGNEE = 8;
inline constexpr double PRISE_POIGNEE = 7;

// The centres of the eight handles of `selection` (surface coordinates), corners and middles
// of the sides, in the order of `Prise` from HautGauche.
std::array<QPointF, 8> _centresPoignees(QRectF selection);
// The handle under `point` (the nearest one within reach), else the inside, else nothing.
Prise _priseSous(QPointF point, QRectF selection);

// A zone in whole picture pixels inside `image` and at least COTE_MIN_ZONE on each side.
QRectF _zoneEntiere(QRectF zone, QSizeF image);
// Moved by (dx, dy) picture pixels, its size kept, stopped at the picture's edges.
QRectF _deplacer(QRectF zone, QPointF ecart, QSizeF image);
// Its right and bottom edges moved by (dl, dh) picture pixels.
QRectF _redimensionner(QRectF zone, QPointF ecart, QSizeF image);
// `depart` changed by a drag of `prise` over `ecart` picture pixels: the handle's edges follow
// the pointer (crossing the opposite edge stops there), the inside moves the whole zone.
QRectF _tirer(Prise prise, QRectF depart, QPointF ecart, QSizeF image);

// The step of an arrow key in picture pixels: one, ten with Ctrl.
QPointF _pasFleche(int touche, bool grand);

}  // namespace quillax
