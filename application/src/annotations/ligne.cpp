/*
 * Builds, hit-tests and paints a segment between two free points, with a flag that adds an arrow
 * head at the second one. Made from a press, both ends start at the same point, so the code has to
 * cope with a segment of no length. The type string is reduced to the flag on the way in and
 * rebuilt from it on the way out.
 */
#include "annotations/ligne.hpp"

#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "annotations/lecture.hpp"

namespace quillax::annotations {

namespace {

double longueur(QPointF v) { return std::hypot(v.x(), v.y()); }

// Shaft with the caller's stroke, head as a filled triangle; under 1 pixel nothing at all.
void _peindreFleche(QPainter& canvas, const Ligne& ligne, const QPen& trait) {
  const QPointF v = ligne.fin - ligne.debut;
  const double d = longueur(v);
  if (d < 1) return;
  const QPointF u = v / d;
  // Four stroke widths, within 12 to 60: a stroke of 2 gives 12 rather than 8, a stroke of 20
  // gives 60 rather than 80.
  const double tete = std::clamp(ligne.epaisseur * 4, 12.0, 60.0);
  // The shaft stops at the back of the head, so its round cap does not show past the tip.
  const QPointF base = ligne.fin - u * tete;
  canvas.setPen(trait);
  canvas.drawLine(ligne.debut, base);
  // The direction turned a quarter: a head 20 long reaches 9 to each side of the axis.
  const QPointF w = QPointF(-u.y(), u.x()) * 0.45 * tete;
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(QColor::fromRgba(ligne.couleur));
  canvas.drawPolygon(QPolygonF{ligne.fin, base + w, base - w});
}

}  // namespace

Ligne::Ligne(QPointF debut, QPointF fin, bool fleche, QRgb couleur, double epaisseur)
    : Sorte({debut, fin}, couleur, epaisseur), fleche_(fleche) {}

std::unique_ptr<Annotation> Ligne::lire(const Json& objet, const QString& type, QRgb couleur,
                                        double epaisseur) {
  return std::make_unique<Ligne>(lirePoint(objet, "x1", "y1"), lirePoint(objet, "x2", "y2"),
                                 type == QLatin1String("fleche"), couleur, epaisseur);
}

std::unique_ptr<Annotation> Ligne::creer(const QString& type, const Amorce& amorce) {
  return std::make_unique<Ligne>(amorce.point, amorce.point, type == QLatin1String("fleche"),
                                 amorce.couleur, amorce.epaisseur);
}

QString Ligne::type() const { return fleche_ ? QStringLiteral("fleche") : QStringLiteral("ligne"); }

QRectF Ligne::bornes() const { return _normaliser(QRectF(debut, fin)); }

void Ligne::deplacer(QPointF delta) {
  debut += delta;
  fin += delta;
}

bool Ligne::touche(QPointF point, double tolerance) const {
  const QPointF v = fin - debut;
  const double carre = QPointF::dotProduct(v, v);
  QPointF proche = debut;
  // Projects the point on the segment and clamps to its ends: from (0, 0) to (10, 0), the point
  // (13, 4) gives 1.3, held to 1, so the distance is 5 from the end. With both ends equal the
  // division is skipped and the distance is taken from debut.
  if (carre > 0) proche += v * std::clamp(QPointF::dotProduct(point - debut, v) / carre, 0.0, 1.0);
  return longueur(point - proche) <= tolerance + epaisseur;
}

Json Ligne::champs() const {
  return {{"x1", debut.x()}, {"y1", debut.y()}, {"x2", fin.x()}, {"y2", fin.y()}};
}

void Ligne::peindre(QPainter& canvas, const Sources&) const {
  const QPen trait(QColor::fromRgba(couleur), epaisseur, Qt::SolidLine, Qt::RoundCap);
  if (fleche_) {
    _peindreFleche(canvas, *this, trait);
    return;
  }
  canvas.setPen(trait);
  canvas.drawLine(debut, fin);
}

}  // namespace quillax::annotations
