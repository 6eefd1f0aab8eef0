#pragma once

#include <optional>

#include "annotations/annotation.hpp"

namespace quillax::annotations {

struct ValeursMasque {
  QRectF rect;
  bool operator==(const ValeursMasque&) const = default;
};

// Privacy mask: the raw image under `rect` blurred, or pixelated when `pixel`.
class Masque final : public Sorte<Masque, ValeursMasque> {
 public:
  Masque(QRectF rect, bool pixel, QRgb couleur = couleurParDefaut,
         double epaisseur = epaisseurParDefaut);

  static std::unique_ptr<Annotation> lire(const Json& objet, const QString& type, QRgb couleur,
                                          double epaisseur);
  static std::unique_ptr<Annotation> creer(const QString& type, const Amorce& amorce);

  bool pixel() const { return pixel_; }

  QString type() const override;
  QRectF bornes() const override { return rect; }
  void deplacer(QPointF delta) override { rect.translate(delta); }
  Json champs() const override;
  // In the editor's view, a blur not made yet is drawn from the preview.
  void peindre(QPainter& canvas, const Sources& sources) const override;
  // The rectangle spanned by the drag's start and the pointer, in every direction.
  void etirer(QPointF depart, QPointF point) override { rect = _normaliser(QRectF(depart, point)); }

 private:
  bool pixel_;
};

// Side of the square cells of a pixelation mask, in image pixels.
inline constexpr int cellulePixelisation = 16;

// The shortest side / 14, at least 10.
double sigmaMasque(const QRectF& rect);

// `zone` of `image` blurred by `sigma`, its edge pixels repeated beyond it. Kept between
// calls, so a repaint does not blur again.
QImage zoneFloutee(const QImage& image, const QRect& zone, double sigma);

// What the exact blur of a mask reads: the zone of the raw image and the blur's sigma.
struct ZoneFloue {
  QRect zone;
  double sigma;
  bool operator==(const ZoneFloue&) const = default;
};

// The zone a mask blurs, or nothing when it draws no blur (too small, outside the image, or
// pixelated from `imagePixelisee`).
std::optional<ZoneFloue> zoneFloue(const Masque& masque, const QImage& image,
                                   const QImage& imagePixelisee);
// Whether zoneFloutee has that zone ready, without making it.
bool zoneFlouteePrete(const QImage& image, const ZoneFloue& zone);
// Drops what zoneFloutee kept of `image`: once that picture is gone nobody can ask for it
// again, and its blurs would otherwise stay until the budget pushes them out.
void oublierFlous(const QImage& image);

}  // namespace quillax::annotations
