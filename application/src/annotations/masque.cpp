/*
 * Hides a rectangle of the raw image under a blur, or under the enlarged pixels of a reduced copy.
 * When a preview is supplied, peindre asks zoneFloue which blur is needed and, if the cache lacks
 * it, draws the preview and notes the zone for the caller. Otherwise _peindreMasque draws the
 * exact result through zoneFloutee, which fills that cache. Zone and sigma are part of the cache
 * key, so zoneFloue and _peindreMasque must go on computing them identically.
 */
#include "annotations/masque.hpp"

#include <algorithm>
#include <cmath>

#include "annotations/apercu_flou.hpp"
#include "annotations/cache_images.hpp"
#include "annotations/flou.hpp"
#include "annotations/forme.hpp"
#include "annotations/lecture.hpp"

namespace quillax::annotations {

namespace {

// Room for a few full-size masks of a large capture.
constexpr qsizetype octetsFlous = 256 * 1024 * 1024;

// A zone of one state of an image's pixels (QImage::cacheKey changes with them).
struct CleZone {
  qint64 image;
  QRect zone;
  double sigma;
  bool operator==(const CleZone&) const = default;
};

// One cache for all images and masks, so that making, testing and dropping a blur act on the same
// entries.
CacheImages<CleZone>& _cacheFlous() {
  static CacheImages<CleZone> cache(octetsFlous);
  return cache;
}

// Works on the raw image: objects drawn earlier under the mask are covered, not blurred.
void _peindreMasque(QPainter& canvas, const Masque& masque, const QImage& image,
                    const QImage& imagePixelisee) {
  const QRectF r = _normaliser(masque.rect);
  if (r.width() < 2 || r.height() < 2) return;
  canvas.save();
  // The zone below is rounded outwards to whole pixels; this clip cuts it back to the exact
  // rectangle, within the caller's own clip.
  canvas.setClipRect(r, Qt::IntersectClip);
  if (masque.pixel() && !imagePixelisee.isNull()) {
    const double cote = cellulePixelisation;
    // Without smoothing, each reduced pixel is enlarged into a flat square.
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    // Image coordinates divided by the cell side: a mask at x = 32, 40 wide, reads the reduced
    // copy from 2 over a width of 2.5.
    canvas.drawImage(r, imagePixelisee,
                     QRectF(r.left() / cote, r.top() / cote, r.width() / cote, r.height() / cote));
  } else {
    const QRect zone = r.toAlignedRect() & image.rect();
    // Sigma comes from the whole rectangle, so a mask partly outside the image keeps its strength.
    if (!zone.isEmpty()) canvas.drawImage(zone.topLeft(), zoneFloutee(image, zone, sigmaMasque(r)));
  }
  canvas.restore();
}

}  // namespace

Masque::Masque(QRectF rect, bool pixel, QRgb couleur, double epaisseur)
    : Sorte({rect}, couleur, epaisseur), pixel_(pixel) {}

std::unique_ptr<Annotation> Masque::lire(const Json& objet, const QString& type, QRgb couleur,
                                         double epaisseur) {
  return std::make_unique<Masque>(lireRect(objet), type == QLatin1String("pixel"), couleur,
                                  epaisseur);
}

std::unique_ptr<Annotation> Masque::creer(const QString& type, const Amorce& amorce) {
  return std::make_unique<Masque>(QRectF(amorce.point, QSizeF(0, 0)), type == QLatin1String("pixel"),
                                  amorce.couleur, amorce.epaisseur);
}

QString Masque::type() const { return pixel_ ? QStringLiteral("pixel") : QStringLiteral("flou"); }

Json Masque::champs() const { return champsRect(rect); }

void Masque::peindre(QPainter& canvas, const Sources& sources) const {
  if (sources.apercu) {
    const std::optional<ZoneFloue> zone = zoneFloue(*this, sources.image, sources.imagePixelisee);
    // An empty zone means no blur is involved: the normal path then draws the cells, or nothing.
    if (zone && !zoneFlouteePrete(sources.image, *zone)) {
      sources.apercu->peindre(canvas, _normaliser(rect), zone->sigma);
      if (sources.flousManquants) sources.flousManquants->push_back(*zone);
      return;
    }
  }
  _peindreMasque(canvas, *this, sources.image, sources.imagePixelisee);
}

double sigmaMasque(const QRectF& rect) {
  // A 280 × 420 rectangle gives 20; a 100 × 100 one gives about 7.1, raised to 10. Signs are
  // dropped because a rectangle may not be normalised.
  return std::max(std::min(std::abs(rect.width()), std::abs(rect.height())) / 14, 10.0);
}

QImage zoneFloutee(const QImage& image, const QRect& zone, double sigma) {
  return _cacheFlous().obtenir({image.cacheKey(), zone, sigma},
                               [&] { return flouGaussien(image.copy(zone), sigma); });
}

std::optional<ZoneFloue> zoneFloue(const Masque& masque, const QImage& image,
                                   const QImage& imagePixelisee) {
  const QRectF r = _normaliser(masque.rect);
  if (r.width() < 2 || r.height() < 2 || (masque.pixel() && !imagePixelisee.isNull())) return {};
  const QRect zone = r.toAlignedRect() & image.rect();
  if (zone.isEmpty()) return {};
  return ZoneFloue{zone, sigmaMasque(r)};
}

void oublierFlous(const QImage& image) {
  // The key changes when the image's pixels are modified, so call this while `image` is still in
  // the state that was blurred.
  _cacheFlous().retirer([cle = image.cacheKey()](const CleZone& zone) { return zone.image == cle; });
}

bool zoneFlouteePrete(const QImage& image, const ZoneFloue& zone) {
  return _cacheFlous().contient({image.cacheKey(), zone.zone, zone.sigma});
}

}  // namespace quillax::annotations
