#include "noyau/image_fraiche.hpp"

#include <cstddef>

#include "memoire.hpp"

namespace quillax {

QImage imageFraiche(QSize taille, QImage::Format format) {
  QImage image(taille, format);
  if (!image.isNull()) grandes_pages(image.bits(), static_cast<std::size_t>(image.sizeInBytes()));
  return image;
}

}  // namespace quillax
