#pragma once

#include <cstdint>

namespace quillax::images {

// Work on a large image (import, export, text recognition) holds its decoded
// pixels several times over: at most GRANDES_IMAGES_SIMULTANEES run at once,
// so that a burst of them cannot take the machine's memory. Captures never
// wait here.
inline constexpr std::int64_t PIXELS_GRANDE_IMAGE = 3840LL * 2160;
inline constexpr std::ptrdiff_t GRANDES_IMAGES_SIMULTANEES = 2;

// Held for the whole work; waits for its turn when the image is large.
class PermisGrandeImage {
 public:
  explicit PermisGrandeImage(std::int64_t pixels);
  ~PermisGrandeImage();
  PermisGrandeImage(const PermisGrandeImage&) = delete;
  PermisGrandeImage& operator=(const PermisGrandeImage&) = delete;

 private:
  bool tenu_;
};

}  // namespace quillax::images
