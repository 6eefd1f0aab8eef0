/*
 * Paints a numbered disc with a soft shadow, every dimension following from its radius `taille`:
 * the shadow's blur and offset as well as the label's size. creer picks the next number by
 * scanning the existing objects, while lire takes the stored values. Shadows are kept in a cache
 * shared by all markers.
 */
#include "annotations/numero.hpp"

#include <algorithm>

#include "annotations/cache_images.hpp"
#include "annotations/flou.hpp"
#include "annotations/lecture.hpp"
#include "annotations/texte_dispose.hpp"

namespace quillax::annotations {

Numero::Numero(QPointF position, std::int64_t n, double taille, QRgb couleur, double epaisseur)
    : Sorte({position, n, taille}, couleur, epaisseur) {}

std::unique_ptr<Annotation> Numero::lire(const Json& objet, const QString&, QRgb couleur,
                                         double epaisseur) {
  return std::make_unique<Numero>(lirePoint(objet, "x", "y"), lireEntier(objet, "n", 1),
                                  lireReel(objet, "taille", tailleNumeroParDefaut), couleur,
                                  epaisseur);
}

std::unique_ptr<Annotation> Numero::creer(const QString&, const Amorce& amorce) {
  std::int64_t n = 1;
  if (amorce.objets) {
    // Markers 2 and 5 give 6; with no list or no marker in it, n stays 1.
    for (const auto& objet : *amorce.objets)
      if (const auto* numero = dynamic_cast<const Numero*>(objet.get())) n = std::max(n, numero->n + 1);
  }
  // A tool size of 20 gives a radius of 16, while 10 gives 14 and 100 gives 60. Only new markers
  // are held to this range; lire applies no limit.
  return std::make_unique<Numero>(amorce.point, n, std::clamp(amorce.taille * 0.8, 14.0, 60.0),
                                  amorce.couleur, amorce.epaisseur);
}

QString Numero::type() const { return QStringLiteral("numero"); }

QRectF Numero::bornes() const {
  // Covers the disc alone; the shadow reaches further.
  return QRectF(position.x() - taille, position.y() - taille, 2 * taille, 2 * taille);
}

Json Numero::champs() const {
  return {{"x", position.x()}, {"y", position.y()}, {"n", n}, {"taille", taille}};
}

void Numero::peindre(QPainter& canvas, const Sources&) const {
  // Markers of one size share their shadow, blurred once.
  static CacheImages<double> ombres(8 * 1024 * 1024);
  const double sigma = taille / 6;
  // The radius is enough as a key because the shadow's colour is fixed and sigma derives from the
  // radius. Anything else that came to alter the shadow would have to join the key.
  const QImage ombre = ombres.obtenir(taille, [&] {
    return calqueFloute(QSizeF(2 * taille, 2 * taille), sigma, [&](QPainter& calque) {
      calque.setPen(Qt::NoPen);
      calque.setBrush(QColor::fromRgbF(0, 0, 0, 0.3f));
      calque.drawEllipse(QRectF(0, 0, 2 * taille, 2 * taille));
    });
  });
  const double marge = porteeFlou(sigma);
  // Steps back over the picture's margin and drops the shadow by a tenth of the radius: for a
  // radius of 30, sigma is 5 and the margin 15, so the offset is (-45, -42), 3 pixels below the
  // disc.
  canvas.drawImage(position + QPointF(-taille - marge, taille / 10 - taille - marge), ombre);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(QColor::fromRgba(couleur));
  canvas.drawEllipse(position, taille, taille);
  const TexteDispose etiquette(QString::number(n), taille * 1.1, QFont::Bold, Qt::white);
  const QSizeF boite = etiquette.taille();
  // Half the label's measured box is taken off, which centres it whatever the number of digits.
  etiquette.peindre(canvas, position - QPointF(boite.width() / 2, boite.height() / 2));
}

}  // namespace quillax::annotations
