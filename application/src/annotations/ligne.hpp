#pragma once

#include "annotations/annotation.hpp"

namespace quillax::annotations {

struct ValeursLigne {
  QPointF debut;
  QPointF fin;
  bool operator==(const ValeursLigne&) const = default;
};

// Straight line, or arrow whose tip is `fin`.
class Ligne final : public Sorte<Ligne, ValeursLigne> {
 public:
  Ligne(QPointF debut, QPointF fin, bool fleche, QRgb couleur = couleurParDefaut,
        double epaisseur = epaisseurParDefaut);

  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);
  static std::unique_ptr<Annotation> creer(const QString& type, const Amorce& amorce);

  bool fleche() const { return fleche_; }

  QString type() const override;
  QRectF bornes() const override;
  void deplacer(QPointF delta) override;
  // Within `tolerance` + the whole stroke width of the segment.
  bool touche(QPointF point, double tolerance) const override;
  Json champs() const override;
  void peindre(QPainter& canvas, const Sources& sources) const override;
  // The tip follows the pointer.
  void etirer(QPointF, QPointF point) override { fin = point; }

 private:
  bool fleche_;
};

}  // namespace quillax::annotations
