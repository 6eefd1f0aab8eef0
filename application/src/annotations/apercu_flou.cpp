#include "annotations/apercu_flou.hpp"

#include <algorithm>
#include <cmath>

#include "annotations/flou.hpp"

namespace quillax::annotations {

namespace {

// The blur left on the reduced copy: wide enough to look like the exact one once scaled up.
constexpr double sigmaReduitMin = 2;
constexpr int niveauxMax = 6;

}  // namespace

ApercuFlou::ApercuFlou(const QImage& image) : taille_(image.size()) {
  QImage niveau = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  for (int i = 0; i < niveauxMax && niveau.width() > 1 && niveau.height() > 1; ++i) {
    niveau = niveau.scaled(std::max(1, niveau.width() / 2), std::max(1, niveau.height() / 2),
                           Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    niveaux_.push_back(niveau);
  }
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
