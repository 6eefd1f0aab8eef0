// The image service's steps that need no image library: the engine runs them
// without loading it.
#include <algorithm>
#include <cctype>
#include <stdexcept>

#include "config.hpp"
#include "services/images.hpp"

namespace quillax::images {

// The rectangle must lie wholly inside the image, because the copy offsets are computed from it as
// given.
Image recadrer(const Image& image, int x, int y, int largeur, int hauteur) {
  Image zone{largeur, hauteur, image.canaux, {}};
  const std::size_t ligne = static_cast<std::size_t>(largeur) * image.canaux;
  zone.octets.resize(ligne * hauteur);
  for (int j = 0; j < hauteur; ++j) {
    // In an image 10 pixels wide with 3 channels, x = 2 and y = 3 start the first row at byte (3 *
    // 10 + 2) * 3 = 96.
    const auto debut = (static_cast<std::size_t>(y + j) * image.largeur + x) * image.canaux;
    std::copy_n(image.octets.begin() + static_cast<std::ptrdiff_t>(debut), ligne,
                zone.octets.begin() + static_cast<std::ptrdiff_t>(ligne * j));
  }
  return zone;
}

std::string format_export(std::string_view format) {
  std::string propre(format);
  std::transform(propre.begin(), propre.end(), propre.begin(), [](unsigned char c) { return std::tolower(c); });
  // ".PNG" ends up as "png"; a text made only of dots becomes empty.
  propre.erase(0, propre.find_first_not_of('.'));
  for (std::string_view connu : config::FORMATS_EXPORT)
    if (propre == connu) return propre;
  throw std::invalid_argument("Format inconnu: " + propre + " (png, jpg ou webp)");
}

}  // namespace quillax::images
