/*
 * Declares the pen stroke, whose points sit in a separate value struct so that the shared
 * comparison in Sorte covers them.
 */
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

  // `type` is unused, since a single name leads to this reader.
  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);

  QString type() const override;
  QRectF bornes() const override;
  void deplacer(QPointF delta) override;
  Json champs() const override;
  void peindre(QPainter& canvas, const Sources& sources) const override;
};

}  // namespace quillax::annotations
