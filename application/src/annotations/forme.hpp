#pragma once

#include "annotations/annotation.hpp"

namespace quillax::annotations {

struct ValeursForme {
  QRectF rect;
  bool operator==(const ValeursForme&) const = default;
};

// Box shape: "rectangle", "ellipse" or "surligneur" (highlighter), the name of the tool that
// made it.
class Forme final : public Sorte<Forme, ValeursForme> {
 public:
  Forme(QRectF rect, QString type, QRgb couleur = couleurParDefaut,
        double epaisseur = epaisseurParDefaut);

  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);
  static std::unique_ptr<Annotation> creer(const QString& type, const Amorce& amorce);

  QString type() const override { return type_; }
  QRectF bornes() const override { return rect; }
  void deplacer(QPointF delta) override { rect.translate(delta); }
  Json champs() const override;
  void peindre(QPainter& canvas, const Sources& sources) const override;
  // The rectangle spanned by the drag's start and the pointer, in every direction.
  void etirer(QPointF depart, QPointF point) override { rect = _normaliser(QRectF(depart, point)); }

 private:
  QString type_;
};

// `x`, `y`, `l`, `h` of a rectangle as stored, shared with the masks.
Json champsRect(const QRectF& rect);

}  // namespace quillax::annotations
