#pragma once

#include <cstdint>

#include "annotations/annotation.hpp"

namespace quillax::annotations {

inline constexpr double tailleNumeroParDefaut = 22;

struct ValeursNumero {
  QPointF position;
  std::int64_t n;
  double taille;
  // Colour and line width are not members here, so two markers that differ only in those have
  // equal values.
  bool operator==(const ValeursNumero&) const = default;
};

// Numbered marker: a disc of radius `taille` centred on `position`, showing `n`.
class Numero final : public Sorte<Numero, ValeursNumero> {
 public:
  Numero(QPointF position, std::int64_t n, double taille = tailleNumeroParDefaut,
         QRgb couleur = couleurParDefaut, double epaisseur = epaisseurParDefaut);

  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);
  // The number after the highest among `amorce.objets`: numbers are not reused while a
  // higher one exists, and deleting a marker renumbers none.
  static std::unique_ptr<Annotation> creer(const QString& type, const Amorce& amorce);

  QString type() const override;
  QRectF bornes() const override;
  void deplacer(QPointF delta) override { position += delta; }
  Json champs() const override;
  void peindre(QPainter& canvas, const Sources& sources) const override;
};

}  // namespace quillax::annotations
