/*
 * Turns stored JSON or a press point into a box shape and paints it, with the type string alone
 * choosing between a highlight, an ellipse and a rounded rectangle. A shape made from a press
 * starts as an empty rectangle that the drag then stretches. champs stores the rectangle under the
 * same keys that lireRect reads back.
 */
#include "annotations/forme.hpp"

#include "annotations/lecture.hpp"

namespace quillax::annotations {

Forme::Forme(QRectF rect, QString type, QRgb couleur, double epaisseur)
    : Sorte({rect}, couleur, epaisseur), type_(std::move(type)) {}

std::unique_ptr<Annotation> Forme::lire(const Json& objet, const QString& type, QRgb couleur,
                                        double epaisseur) {
  return std::make_unique<Forme>(lireRect(objet), type, couleur, epaisseur);
}

std::unique_ptr<Annotation> Forme::creer(const QString& type, const Amorce& amorce) {
  return std::make_unique<Forme>(QRectF(amorce.point, QSizeF(0, 0)), type, amorce.couleur,
                                 amorce.epaisseur);
}

Json Forme::champs() const { return champsRect(rect); }

void Forme::peindre(QPainter& canvas, const Sources&) const {
  const QRectF r = _normaliser(rect);
  QColor teinte = QColor::fromRgba(couleur);
  if (type_ == QLatin1String("surligneur")) {
    // Multiply with the image: it shows through, darkened in the highlighter's colour.
    teinte.setAlphaF(0.85f);
    // The mode stays set on return; peindreAnnotation saves and restores the painter around this
    // call.
    canvas.setCompositionMode(QPainter::CompositionMode_Multiply);
    canvas.fillRect(r, teinte);
    return;
  }
  canvas.setBrush(Qt::NoBrush);
  if (type_ == QLatin1String("ellipse")) {
    canvas.setPen(QPen(teinte, epaisseur));
    canvas.drawEllipse(r);
    return;
  }
  // Every type other than the two above ends here. The corner radius equals the stroke width: a
  // stroke of 4 gives corners of radius 4.
  canvas.setPen(QPen(teinte, epaisseur, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin));
  canvas.drawRoundedRect(r, epaisseur, epaisseur);
}

Json champsRect(const QRectF& rect) {
  return {{"x", rect.x()}, {"y", rect.y()}, {"l", rect.width()}, {"h", rect.height()}};
}

}  // namespace quillax::annotations
