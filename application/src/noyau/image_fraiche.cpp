#include "noyau/image_fraiche.hpp"

#include <cstddef>
#include <limits>
#include <memory>
#include <mutex>
#include <new>
#include <utility>

#include "memoire.hpp"

namespace quillax {

namespace {

// Memory for pixels, with huge pages behind it where the system gives them.
struct Tampon {
  static constexpr std::align_val_t ALIGNEMENT{64};
  explicit Tampon(std::size_t t) : octets(static_cast<uchar*>(::operator new(t, ALIGNEMENT))), taille(t) {
    grandes_pages(octets, taille);
  }
  ~Tampon() { ::operator delete(octets, ALIGNEMENT); }
  Tampon(const Tampon&) = delete;
  Tampon& operator=(const Tampon&) = delete;

  uchar* octets;
  std::size_t taille;
};

struct Reserve {
  std::mutex verrou;
  std::unique_ptr<Tampon> tampon;
};

// Never destroyed: a worker may free the last copy of an image while the process exits.
Reserve& reserve() {
  static Reserve* const unique = new Reserve;
  return *unique;
}

// Called on whichever thread frees the image's last copy: the larger buffer stays.
void rendre(void* info) {
  std::unique_ptr<Tampon> rendu(static_cast<Tampon*>(info));
  Reserve& r = reserve();
  const std::lock_guard verrou(r.verrou);
  if (!r.tampon || r.tampon->taille < rendu->taille) std::swap(rendu, r.tampon);
}

}  // namespace

QImage imageFraiche(QSize taille, QImage::Format format) {
  QImage image(taille, format);
  if (!image.isNull()) grandes_pages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
  return image;
}

QImage imageReprise(QSize taille, QImage::Format format) {
  if (taille.isEmpty()) return {};
  const int profondeur = QImage::toPixelFormat(format).bitsPerPixel();
  if (profondeur <= 0) return {};
  const qint64 parLigne = (qint64(taille.width()) * profondeur + 31) / 32 * 4;
  const qint64 octets = parLigne * taille.height();
  if (parLigne > std::numeric_limits<int>::max()) return {};
  std::unique_ptr<Tampon> tampon;
  {
    Reserve& r = reserve();
    const std::lock_guard verrou(r.verrou);
    if (r.tampon && qint64(r.tampon->taille) >= octets) tampon = std::move(r.tampon);
  }
  try {
    if (!tampon) tampon = std::make_unique<Tampon>(static_cast<std::size_t>(octets));
  } catch (const std::bad_alloc&) {
    return {};
  }
  uchar* pixels = tampon->octets;
  QImage image(pixels, taille.width(), taille.height(), static_cast<qsizetype>(parLigne), format, rendre, tampon.get());
  // A null image calls no cleanup: the buffer is then freed here.
  if (!image.isNull()) tampon.release();
  return image;
}

}  // namespace quillax
