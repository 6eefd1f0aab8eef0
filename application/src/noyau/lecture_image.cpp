#include "noyau/lecture_image.hpp"

#include <QBuffer>
#include <QImageReader>

#if defined(QUILLAX_AVEC_LIBPNG)
#include <png.h>
#endif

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

QSize tailleImage(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  return QImageReader(&tampon).size();
}

QImage lireImageOpaqueCompacte(const QByteArray& octets) {
#if defined(QUILLAX_AVEC_LIBPNG)
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_memory(&png, octets.constData(), static_cast<png_size_t>(octets.size()))) {
    if (!(png.format & PNG_FORMAT_FLAG_ALPHA) && qint64(png.width) * png.height <= PIXELS_MAX) {
      QImage image(static_cast<int>(png.width), static_cast<int>(png.height), QImage::Format_RGB888);
      png.format = PNG_FORMAT_RGB;
      // One byte a component: the row stride in components is the line's length in bytes.
      if (!image.isNull() && png_image_finish_read(&png, nullptr, image.bits(), image.bytesPerLine(), nullptr))
        return image;
    }
    // Freed already when the read ran; a transparent picture stops here.
    png_image_free(&png);
  }
#endif
  QImage image = lireImage(octets);
  if (!image.isNull() && !image.hasAlphaChannel() && image.depth() > 24) image.convertTo(QImage::Format_RGB888);
  return image;
}

}  // namespace quillax
