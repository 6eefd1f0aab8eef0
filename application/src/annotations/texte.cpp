/*
 * Reads text labels from JSON and writes them back, creates them from an Amorce, and measures and
 * paints them. Bounds and painting both go through _peintre, which lays the text out anew from the
 * current fields, so the two agree after the text or size is edited.
 */
#include "annotations/texte.hpp"

#include "annotations/lecture.hpp"

namespace quillax::annotations {

Texte::Texte(QPointF position, QString texte, double taille, QRgb couleur, double epaisseur)
    : Sorte({position, std::move(texte), taille}, couleur, epaisseur) {}

std::unique_ptr<Annotation> Texte::lire(const Json& objet, const QString&, QRgb couleur,
                                        double epaisseur) {
  return std::make_unique<Texte>(lirePoint(objet, "x", "y"), lireTexte(objet, "texte", {}),
                                 lireReel(objet, "taille", tailleTexteParDefaut), couleur,
                                 epaisseur);
}

std::unique_ptr<Annotation> Texte::creer(const QString&, const Amorce& amorce) {
  return std::make_unique<Texte>(amorce.point, amorce.texte, amorce.taille, amorce.couleur,
                                 amorce.epaisseur);
}

TexteDispose Texte::_peintre() const {
  // The blur radius grows with the font: the default size of 28 gives 28 / 8 = 3.5.
  return TexteDispose(texte, taille, QFont::DemiBold, QColor::fromRgba(couleur),
                      TexteDispose::Ombre{QColor::fromRgbF(0, 0, 0, 0.55f), taille / 8});
}

QString Texte::type() const { return QStringLiteral("texte"); }

// Covers the laid-out text only; the margin that the shadow's blur adds is not counted.
QRectF Texte::bornes() const { return QRectF(position, _peintre().taille()); }

Json Texte::champs() const {
  return {
      {"x", position.x()}, {"y", position.y()}, {"texte", texte.toStdString()}, {"taille", taille}};
}

void Texte::peindre(QPainter& canvas, const Sources&) const {
  _peintre().peindre(canvas, position);
}

}  // namespace quillax::annotations
