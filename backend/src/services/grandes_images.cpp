/*
 * Bounds concurrent large-image work with one process-wide counting semaphore, taken on
 * construction and given back on destruction.
 */
#include "services/grandes_images.hpp"

#include <semaphore>

namespace quillax::images {

namespace {
std::counting_semaphore<GRANDES_IMAGES_SIMULTANEES>& places() {
  static std::counting_semaphore<GRANDES_IMAGES_SIMULTANEES> libres(GRANDES_IMAGES_SIMULTANEES);
  return libres;
}
}  // namespace

PermisGrandeImage::PermisGrandeImage(std::int64_t pixels) : tenu_(pixels >= PIXELS_GRANDE_IMAGE) {
  // Exactly 3840 × 2160 pixels already counts as large and may block here.
  if (tenu_) places().acquire();
}

PermisGrandeImage::~PermisGrandeImage() {
  if (tenu_) places().release();
}

}  // namespace quillax::images
