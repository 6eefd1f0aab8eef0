#pragma once

#include <QColor>
#include <QIcon>
#include <QPainter>
#include <QPen>
#include <QRectF>
#include <functional>

namespace quillax {

// Draws an icon in a zone; `u` is the zone's side divided by 24, the grid icons are drawn on.
using DessinIcone = std::function<void(QPainter& p, const QRectF& zone, qreal u)>;

// An icon drawn on demand, so that it stays sharp at every size and scale.
QIcon iconeDessinee(DessinIcone dessin);

// The stroke of every icon: round, a twelfth of the icon's side.
QPen trait(const QColor& couleur, const QRectF& zone);

// An icon of strokes in `couleur`, drawn by `dessin` on the 24-unit grid.
template <class Dessin>
QIcon iconeAuTrait(const QColor& couleur, Dessin dessin) {
  return iconeDessinee([couleur, dessin](QPainter& p, const QRectF& zone, qreal u) {
    p.setPen(trait(couleur, zone));
    p.setBrush(Qt::NoBrush);
    dessin(p, zone, u);
  });
}

// The two strokes of an arrow's head at `bout`, the arrow pointing at `angle` degrees
// (0 to the right, 90 downwards).
void pointe(QPainter& p, const QPointF& bout, qreal angle, qreal longueur);

// A point of the 24-unit grid of `zone`.
inline QPointF pt(const QRectF& zone, qreal x, qreal y) {
  const qreal u = zone.width() / 24.0;
  return {zone.left() + x * u, zone.top() + y * u};
}

// A rectangle of the 24-unit grid of `zone`.
inline QRectF rect24(const QRectF& zone, qreal x, qreal y, qreal largeur, qreal hauteur) {
  const qreal u = zone.width() / 24.0;
  return {zone.left() + x * u, zone.top() + y * u, largeur * u, hauteur * u};
}

}  // namespace quillax
