#pragma once

#include <QList>

#include "annotations/annotation.hpp"

namespace quillax::annotations {

struct ValeursCrayon {
  // May be empty, or hold a single point, which is painted as a dot.
  QList<QPointF> points;
  bool operator==(const ValeursCrayon&) const = default;
};

// Freehand pen stroke, its points in drawing order.
class Crayon final : public Sorte<Crayon, ValeursCrayon> {
 public:
  explicit Crayon(QList<QPointF> points, QRgb couleur = couleurParDefaut,
                  double epaisseur = epaisseurParDefaut);

  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);
  static std::unique_ptr<Annotation> creer(const QString& type, const Amorce& amorce);

  QString type() const override;
  QRectF bornes() const override;
  void deplacer(QPointF delta) override;
  Json champs() const override;
  void peindre(QPainter& canvas, const Sources& sources) const override;
  // Each update of the drag adds its point, without thinning.
  void etirer(QPointF depart, QPointF point) override;
  bool tropPetit(double cote) const override;
  // One step per point, from the second on: a single point is a disc, drawn whole.
  qsizetype etapes() const override;
  QRectF peindreEtapes(QPainter& calque, qsizetype deja) const override;
};

}  // namespace quillax::annotations
