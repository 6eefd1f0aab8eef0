#include "services/images_vips.hpp"

#include <cstring>
#include <mutex>

namespace quillax::images::vips_pont {

using vips::VImage;

void initialiser() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    if (VIPS_INIT("quillax-backend") != 0) {
      const std::string detail = vips_error_buffer();
      vips_error_clear();
      throw ErreurImage("Initialisation de libvips impossible: " + detail);
    }
    // Only the loaders meant for files from anywhere may read outside files.
    vips_block_untrusted_set(TRUE);
  });
}

VImage emprunter(const Image& image) {
  const VImage vue = VImage::new_from_memory(const_cast<std::uint8_t*>(image.octets.data()), image.octets.size(),
                                             image.largeur, image.hauteur, image.canaux, VIPS_FORMAT_UCHAR);
  // Say what the bands are: left to guess, four bands may pass for CMYK and lose their alpha.
  return vue.copy(VImage::option()->set("interpretation", image.canaux >= 3 ? VIPS_INTERPRETATION_sRGB
                                                                            : VIPS_INTERPRETATION_B_W));
}

Image copier(const VImage& vue) {
  std::size_t taille = 0;
  const MemoireGlib memoire(vue.write_to_memory(&taille));
  Image image{vue.width(), vue.height(), vue.bands(), std::vector<std::uint8_t>(taille)};
  std::memcpy(image.octets.data(), memoire.get(), taille);
  return image;
}

VImage normaliser(VImage image) {
  // Only the header is read so far: refuse a decompression bomb before its pixels.
  if (static_cast<std::int64_t>(image.width()) * image.height() > PIXELS_MAX)
    throw ErreurImage("Image trop grande: " + std::to_string(image.width()) + "x" + std::to_string(image.height()) +
                      " pixels (" + std::to_string(PIXELS_MAX) + " au plus).");
  image = image.colourspace(VIPS_INTERPRETATION_sRGB);
  if (image.format() != VIPS_FORMAT_UCHAR) image = image.cast(VIPS_FORMAT_UCHAR);
  return image;
}

std::string encoder(const VImage& image, const char* suffixe, vips::VOption* options) {
  void* tampon = nullptr;
  std::size_t taille = 0;
  image.write_to_buffer(suffixe, &tampon, &taille, options);
  const MemoireGlib memoire(tampon);
  return std::string(static_cast<const char*>(memoire.get()), taille);
}

}  // namespace quillax::images::vips_pont
