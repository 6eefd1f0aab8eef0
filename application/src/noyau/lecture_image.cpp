#include "noyau/lecture_image.hpp"

#include <QBuffer>
#include <QImageReader>

namespace quillax {

namespace {

constexpr qint64 PIXELS_MAX = 178'956'970;
// Bytes per pixel of the largest format a reader may decode into (16-bit RGBA).
constexpr qint64 OCTETS_PAR_PIXEL = 8;

}  // namespace

QImage lireImage(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  QImageReader lecteur(&tampon);
  const QSize taille = lecteur.size();
  if (!taille.isValid() || qint64(taille.width()) * taille.height() > PIXELS_MAX) return {};
  lecteur.setAllocationLimit(static_cast<int>(qint64(taille.width()) * taille.height() * OCTETS_PAR_PIXEL / (1024 * 1024) + 1));
  return lecteur.read();
}

}  // namespace quillax
