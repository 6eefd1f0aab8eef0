/*
 * Holds a pen stroke as a list of points that starts with one and gains another at each drag
 * update. It is drawn in one of three ways: whole as a single path, in steps that add only the new
 * points to a kept layer, or through the memorised drawing when the sources ask for it. The whole
 * and stepped drawings use the same round pen, so they must be changed together.
 */
#include "annotations/crayon.hpp"

#include <QPainterPath>
#include <QPolygonF>
#include <algorithm>

#include "annotations/lecture.hpp"
#include "annotations/trait_memorise.hpp"

namespace quillax::annotations {

Crayon::Crayon(QList<QPointF> points, QRgb couleur, double epaisseur)
    : Sorte({std::move(points)}, couleur, epaisseur) {}

std::unique_ptr<Annotation> Crayon::lire(const Json& objet, const QString&, QRgb couleur,
                                         double epaisseur) {
  QList<QPointF> points;
  // A missing or null member gives a stroke without points, which the bounds and the drawing here
  // have to accept.
  const auto membre = objet.find("points");
  if (membre != objet.end() && !membre->is_null()) {
    if (!membre->is_array())
      throw ErreurType("Annotation invalide : « points » doit être un tableau");
    for (const auto& point : *membre) {
      // The array and size tests come first because indexing relies on them. Values after the
      // second are ignored: [3, 4, 5] is read as the point (3, 4).
      if (!point.is_array() || point.size() < 2 || !point[0].is_number() || !point[1].is_number()) {
        throw ErreurType(
            "Annotation invalide : chaque élément de « points » doit être un tableau de deux "
            "nombres");
      }
      points.append({point[0].get<double>(), point[1].get<double>()});
    }
  }
  return std::make_unique<Crayon>(std::move(points), couleur, epaisseur);
}

std::unique_ptr<Annotation> Crayon::creer(const QString&, const Amorce& amorce) {
  return std::make_unique<Crayon>(QList<QPointF>{amorce.point}, amorce.couleur, amorce.epaisseur);
}

QString Crayon::type() const { return QStringLiteral("crayon"); }

QRectF Crayon::bornes() const {
  // The iterators below are dereferenced, which needs at least one point. The bounds follow the
  // points alone and leave out the pen's width.
  if (points.isEmpty()) return {};
  const auto [gauche, droite] = std::minmax_element(
      points.begin(), points.end(), [](QPointF a, QPointF b) { return a.x() < b.x(); });
  const auto [haut, bas] = std::minmax_element(points.begin(), points.end(),
                                               [](QPointF a, QPointF b) { return a.y() < b.y(); });
  return QRectF(QPointF(gauche->x(), haut->y()), QPointF(droite->x(), bas->y()));
}

void Crayon::deplacer(QPointF delta) {
  QList<QPointF> deplaces;
  deplaces.reserve(points.size());
  // The const view stops the loop from detaching, and so copying, a list that shares its data.
  for (const QPointF& point : std::as_const(points)) deplaces.append(point + delta);
  points = std::move(deplaces);
}

Json Crayon::champs() const {
  Json liste = Json::array();
  // Two numbers in braces become a JSON array, whereas the braces below make an object because
  // their first item is a string.
  for (const QPointF& point : points) liste.push_back({point.x(), point.y()});
  return {{"points", liste}};
}

void Crayon::etirer(QPointF, QPointF point) { points.append(point); }

bool Crayon::tropPetit(double) const { return false; }

qsizetype Crayon::etapes() const { return points.size() < 2 ? 0 : points.size(); }

// `deja` counts points already drawn: with 3 of 5 done, the piece is points 2, 3 and 4, counted
// from zero. With none done, the maximum keeps the start at 0 instead of -1.
QRectF Crayon::peindreEtapes(QPainter& calque, qsizetype deja) const {
  // Each new piece starts at the last point drawn: round caps make the joins.
  const QPolygonF morceau(points.mid(std::max<qsizetype>(0, deja - 1)));
  calque.setPen(
      QPen(QColor::fromRgba(couleur), epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  calque.drawPolyline(morceau);
  // The pen reaches half its width beyond the points, so a width of 4 adds 2 pixels on each side
  // of the rectangle returned.
  const double demi = epaisseur / 2;
  return morceau.boundingRect().adjusted(-demi, -demi, demi, demi);
}

void Crayon::peindre(QPainter& canvas, const Sources& sources) const {
  // This test comes first, so the memorised drawing also receives strokes with no point or just
  // one.
  if (sources.memoriser) {
    peindreCrayonMemorise(canvas, *this);
    return;
  }
  if (points.isEmpty()) return;
  // A path with no segment would leave no mark, so a lone point is filled as a disc as wide as the
  // pen.
  if (points.size() == 1) {
    canvas.setPen(Qt::NoPen);
    canvas.setBrush(QColor::fromRgba(couleur));
    canvas.drawEllipse(points.front(), epaisseur / 2, epaisseur / 2);
    return;
  }
  QPainterPath trace(points.front());
  for (qsizetype i = 1; i < points.size(); ++i) trace.lineTo(points[i]);
  canvas.setPen(
      QPen(QColor::fromRgba(couleur), epaisseur, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
  // Without this, the canvas's current brush would fill the area the stroke encloses.
  canvas.setBrush(Qt::NoBrush);
  canvas.drawPath(trace);
}

}  // namespace quillax::annotations
