#include "annotations/trait_memorise.hpp"

#include "annotations/cache_images.hpp"
#include "annotations/rendu.hpp"

namespace quillax::annotations {

namespace {

// Below this a stroke costs less to draw than to look up and blend.
constexpr qsizetype pointsMin = 64;
constexpr qsizetype octetsTraits = 48 * 1024 * 1024;
// A stroke over a large picture seen at full size on a dense screen is drawn directly rather
// than take the whole budget.
constexpr qint64 pixelsMax = 6 * 1024 * 1024;

struct CleTrait {
  QList<QPointF> points;
  QRgb couleur;
  double epaisseur;
  QTransform vue;
  bool operator==(const CleTrait& autre) const {
    // The cheap members first; the points last.
    return couleur == autre.couleur && epaisseur == autre.epaisseur && vue == autre.vue && points == autre.points;
  }
};

}  // namespace

void peindreCrayonMemorise(QPainter& canvas, const Crayon& crayon) {
  // Device pixels throughout: whether the screen's density is in the painter's transform
  // depends on the surface.
  const QTransform vue = canvas.deviceTransform();
  const double demi = crayon.epaisseur / 2 + 1;
  const QRect pixels = vue.mapRect(crayon.bornes().adjusted(-demi, -demi, demi, demi)).toAlignedRect();
  if (crayon.points.size() < pointsMin || vue.type() > QTransform::TxScale ||
      qint64(pixels.width()) * pixels.height() > pixelsMax) {
    peindreAnnotation(canvas, crayon, QImage(), QImage());
    return;
  }
  static CacheImages<CleTrait> cache(octetsTraits);
  QImage image = cache.obtenir({crayon.points, crayon.couleur, crayon.epaisseur, vue}, [&] {
    QImage trait(pixels.size(), QImage::Format_ARGB32_Premultiplied);
    trait.fill(Qt::transparent);
    QPainter pinceau(&trait);
    pinceau.setTransform(vue * QTransform::fromTranslate(-pixels.x(), -pixels.y()));
    peindreAnnotation(pinceau, crayon, QImage(), QImage());
    return trait;
  });
  // Whole device pixels at the place the stroke would take: blending the picture moves none.
  canvas.save();
  canvas.resetTransform();
  const QTransform base = canvas.deviceTransform();
  image.setDevicePixelRatio(base.m11());
  canvas.drawImage(base.inverted().map(QPointF(pixels.topLeft())), image);
  canvas.restore();
}

}  // namespace quillax::annotations
