#include "annotations/apercu_flou.hpp"

#include <algorithm>
#include <cmath>

#include "annotations/flou.hpp"

namespace quillax::annotations {

namespace {

// The blur left on the reduced copy: wide enough to look like the exact one once scaled up.
constexpr double sigmaReduitMin = 2;
constexpr int niveauxMax = 6;

// Each pixel the mean of a 2 × 2 block of `source` (premultiplied): a cheap, even halving.
QImage _moitie(const QImage& source) {
  QImage moitie(source.width() / 2, source.height() / 2, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < moitie.height(); ++y) {
    const auto* haut = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y));
    const auto* bas = reinterpret_cast<const QRgb*>(source.constScanLine(2 * y + 1));
    auto* sortie = reinterpret_cast<QRgb*>(moitie.scanLine(y));
    for (int x = 0; x < moitie.width(); ++x) {
      const QRgb a = haut[2 * x], b = haut[2 * x + 1], c = bas[2 * x], d = bas[2 * x + 1];
      // Two channels at a time in each 32-bit word, with room for the sums of four.
      const quint64 rb = (quint64(a & 0x00FF00FF) + (b & 0x00FF00FF) + (c & 0x00FF00FF) + (d & 0x00FF00FF) +
                          0x00020002) >> 2;
      const quint64 ag = (quint64((a >> 8) & 0x00FF00FF) + ((b >> 8) & 0x00FF00FF) + ((c >> 8) & 0x00FF00FF) +
                          ((d >> 8) & 0x00FF00FF) + 0x00020002) >> 2;
      sortie[x] = QRgb((rb & 0x00FF00FF) | ((ag & 0x00FF00FF) << 8));
    }
  }
  return moitie;
}

}  // namespace

ApercuFlou::ApercuFlou(const QImage& image) : taille_(image.size()) {
  // Opaque pixels are already premultiplied: no conversion of the whole image for them.
  QImage niveau = image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
                      ? image
                      : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < niveauxMax && niveau.width() > 1 && niveau.height() > 1; ++i) {
    niveau = _moitie(niveau);
    niveaux_.push_back(niveau);
  }
}

QImage ApercuFlou::reduiteAuMoins(QSize taille) const {
  QImage choisie;
  for (const QImage& niveau : niveaux_) {
    if (niveau.width() < taille.width() || niveau.height() < taille.height()) break;
    choisie = niveau;
  }
  return choisie;
}

void ApercuFlou::peindre(QPainter& canvas, const QRectF& rect, double sigma) const {
  if (niveaux_.empty()) return;
  int indice = -1;
  while (indice + 1 < static_cast<int>(niveaux_.size()) &&
         sigma / double(2 << (indice + 1)) >= sigmaReduitMin)
    ++indice;
  const QImage source = indice < 0 ? QImage() : niveaux_[indice];
  if (source.isNull()) return;
  const double fx = double(taille_.width()) / source.width();
  const double fy = double(taille_.height()) / source.height();
  const QRectF reduit(rect.left() / fx, rect.top() / fy, rect.width() / fx, rect.height() / fy);
  const QRect zone = reduit.toAlignedRect() & source.rect();
  if (zone.isEmpty()) return;
  const QImage floue = flouGaussien(source.copy(zone), sigma / std::min(fx, fy));
  canvas.save();
  canvas.setClipRect(rect, Qt::IntersectClip);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  canvas.drawImage(QRectF(zone.left() * fx, zone.top() * fy, zone.width() * fx, zone.height() * fy),
                   floue);
  canvas.restore();
}

}  // namespace quillax::annotations
