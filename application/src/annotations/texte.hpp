#pragma once

#include "annotations/annotation.hpp"
#include "annotations/texte_dispose.hpp"

namespace quillax::annotations {

inline constexpr double tailleTexteParDefaut = 28;

struct ValeursTexte {
  QPointF position;
  QString texte;
  double taille;
  bool operator==(const ValeursTexte&) const = default;
};

// Text label; `position` is its top-left corner, `taille` its font size, and `texte` may hold
// line breaks.
class Texte final : public Sorte<Texte, ValeursTexte> {
 public:
  Texte(QPointF position, QString texte, double taille = tailleTexteParDefaut,
        QRgb couleur = couleurParDefaut, double epaisseur = epaisseurParDefaut);

  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);
  static std::unique_ptr<Annotation> creer(const QString& type, const Amorce& amorce);

  // Semi-bold in `couleur`, over a soft black shadow.
  TexteDispose _peintre() const;

  QString type() const override;
  QRectF bornes() const override;
  void deplacer(QPointF delta) override { position += delta; }
  Json champs() const override;
  void peindre(QPainter& canvas, const Sources& sources) const override;
  QString* texteModifiable() override { return &texte; }
};

}  // namespace quillax::annotations
