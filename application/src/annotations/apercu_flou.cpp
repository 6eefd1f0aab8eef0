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

// Opaque pixels are already premultiplied: no conversion for them.
QImage _premultipliee(const QImage& image) {
  return image.format() == QImage::Format_RGB32 || image.format() == QImage::Format_ARGB32_Premultiplied
             ? image
             : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

// The size of `taille` halved `fois` times, each halving dropping an odd last pixel.
QSize _tailleReduite(QSize taille, int fois) {
  for (int i = 0; i < fois; ++i) taille = QSize(taille.width() / 2, taille.height() / 2);
  return taille;
}

}  // namespace

ApercuFlou::ApercuFlou(const QImage& image) : image_(image) {
  while (niveaux_ < niveauxMax && _tailleReduite(image.size(), niveaux_).width() > 1 &&
         _tailleReduite(image.size(), niveaux_).height() > 1)
    ++niveaux_;
}

QImage reduiteAuMoins(const QImage& image, QSize taille) {
  QImage choisie;
  QSize suivante = _tailleReduite(image.size(), 1);
  for (int i = 0; i < niveauxMax && suivante.width() >= taille.width() && suivante.height() >= taille.height() &&
                  suivante.width() > 0 && suivante.height() > 0;
       ++i) {
    choisie = _moitie(choisie.isNull() ? _premultipliee(image) : choisie);
    suivante = _tailleReduite(suivante, 1);
  }
  return choisie;
}

void ApercuFlou::peindre(QPainter& canvas, const QRectF& rect, double sigma) const {
  if (niveaux_ == 0) return;
  int indice = -1;
  while (indice + 1 < niveaux_ && sigma / double(2 << (indice + 1)) >= sigmaReduitMin) ++indice;
  if (indice < 0) return;
  const int facteur = 2 << indice;
  const QSize reduite = _tailleReduite(image_.size(), indice + 1);
  const double fx = double(image_.width()) / reduite.width();
  const double fy = double(image_.height()) / reduite.height();
  const QRectF reduit(rect.left() / fx, rect.top() / fy, rect.width() / fx, rect.height() / fy);
  const QRect zone = reduit.toAlignedRect() & QRect(QPoint(), reduite);
  if (zone.isEmpty()) return;
  // The blocks under the zone, halved as often as the whole image would be: the same pixels.
  QImage source = _premultipliee(image_.copy(zone.x() * facteur, zone.y() * facteur, zone.width() * facteur,
                                             zone.height() * facteur));
  for (int i = 0; i <= indice; ++i) source = _moitie(source);
  const QImage floue = flouGaussien(source, sigma / std::min(fx, fy));
  canvas.save();
  canvas.setClipRect(rect, Qt::IntersectClip);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  canvas.drawImage(QRectF(zone.left() * fx, zone.top() * fy, zone.width() * fx, zone.height() * fy),
                   floue);
  canvas.restore();
}

}  // namespace quillax::annotations
