#include "annotations/texte_dispose.hpp"

#include <QTextOption>
#include <algorithm>

#include "annotations/cache_images.hpp"
#include "annotations/flou.hpp"

namespace quillax::annotations {

namespace {

// Laid out against a 72 dpi device, a font's point size is its size in pixels, and a
// fractional size stays fractional (QFont::setPixelSize takes whole pixels).
const QPaintDevice& peripherique72Dpi() {
  static const QImage peripherique = [] {
    QImage image(1, 1, QImage::Format_ARGB32_Premultiplied);
    const int pointsParMetre = qRound(72 / 0.0254);
    image.setDotsPerMeterX(pointsParMetre);
    image.setDotsPerMeterY(pointsParMetre);
    return image;
  }();
  return peripherique;
}

struct CleOmbre {
  QString texte;
  double taillePolice;
  QFont::Weight graisse;
  QRgb couleur;
  double sigma;
  bool operator==(const CleOmbre&) const = default;
};

}  // namespace

TexteDispose::TexteDispose(const QString& texte, double taillePolice, QFont::Weight graisse,
                           QColor couleur, std::optional<Ombre> ombre)
    : taillePolice_(taillePolice), graisse_(graisse), couleur_(couleur), ombre_(ombre) {
  QFont police;
  // QFont refuses a size of 0 or less.
  police.setPointSizeF(std::max(taillePolice, 1.0));
  police.setWeight(graisse);
  QString lignes = texte;
  lignes.replace(QLatin1Char('\n'), QChar::LineSeparator);
  disposition_ = std::make_unique<QTextLayout>(lignes, police, &peripherique72Dpi());
  QTextOption options;
  options.setWrapMode(QTextOption::NoWrap);
  options.setTextDirection(Qt::LeftToRight);
  disposition_->setTextOption(options);
  disposition_->setCacheEnabled(true);
  disposition_->beginLayout();
  double hauteur = 0;
  double largeur = 0;
  for (QTextLine ligne = disposition_->createLine(); ligne.isValid();
       ligne = disposition_->createLine()) {
    // Without wrapping the width plays no part: the line runs to the next line break.
    ligne.setLineWidth(0);
    ligne.setPosition(QPointF(0, hauteur));
    hauteur += ligne.height();
    largeur = std::max(largeur, ligne.naturalTextWidth());
  }
  disposition_->endLayout();
  taille_ = QSizeF(largeur, hauteur);
}

void TexteDispose::peindre(QPainter& canvas, QPointF coin) const {
  if (ombre_) {
    // A label's shadow is blurred once, not at every repaint.
    static CacheImages<CleOmbre> ombres(16 * 1024 * 1024);
    const double sigma = sigmaDepuisRayon(ombre_->rayonFlou);
    const CleOmbre cle{disposition_->text(), taillePolice_, graisse_, ombre_->couleur.rgba(),
                       sigma};
    const QImage calque = ombres.obtenir(cle, [&] {
      return calqueFloute(taille_, sigma, [&](QPainter& pinceau) {
        pinceau.setPen(ombre_->couleur);
        disposition_->draw(&pinceau, QPointF());
      });
    });
    const double marge = porteeFlou(sigma);
    canvas.drawImage(coin - QPointF(marge, marge), calque);
  }
  canvas.setPen(couleur_);
  disposition_->draw(&canvas, coin);
}

}  // namespace quillax::annotations
