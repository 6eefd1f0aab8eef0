/*
 * Scales, encodes, decodes and measures images through libvips. Pixels in memory are lent to the
 * library as a view, and results are copied into an Image while their source is still alive. Both
 * decoding paths check PNG structure first, then let normaliser cap the size before pixels are
 * computed.
 */
#include "services/images.hpp"

#include "services/images_vips.hpp"
#include "services/structure_png.hpp"

#include <algorithm>

namespace quillax::images {

using vips::VImage;
using namespace vips_pont;

Image ajuster(const Image& image, int largeur_max, int hauteur_max) {
  if (image.largeur <= largeur_max && image.hauteur <= hauteur_max) return image;
  return proteger([&] {
    // The tighter side sets the scale: 4000x1000 in a 1000x1000 box becomes 1000x250.
    return copier(emprunter(image).thumbnail_image(
        largeur_max, VImage::option()->set("height", hauteur_max)->set("size", VIPS_SIZE_DOWN)));
  });
}

std::string encoder_png(const Image& image) {
  return proteger([&] { return encoder(emprunter(image), ".png", nullptr); });
}

Image charger(const std::filesystem::path& chemin) {
  if (!fichier_png_complet(chemin)) throw ImageIllisible(IMAGE_CAPTURE_ILLISIBLE, "PNG coupé avant sa fin: " + chemin.string());
  return lire_image(
      [&] {
        // By default the library fills what it cannot decode: a damaged file
        // would pass for a good one.
        return copier(normaliser(VImage::new_from_file(
            chemin.c_str(), VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR))));
      },
      IMAGE_CAPTURE_ILLISIBLE);
}

Image decoder(std::string_view octets) {
  // Other formats skip this check and rely on fail_on below.
  if (est_png(octets) && !png_intact(octets)) throw ImageIllisible(IMAGE_ILLISIBLE, "PNG tronqué ou altéré");
  return lire_image(
      [&] {
        // libvips reads octets in place and lazily, so copier must finish before the caller's
        // bytes go away.
        return copier(normaliser(VImage::new_from_buffer(
            octets.data(), octets.size(), "",
            VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL)->set("fail_on", VIPS_FAIL_ON_ERROR))));
      },
      IMAGE_ILLISIBLE);
}

std::int64_t pixels(std::string_view octets) {
  return lire_image([&] {
    const VImage entete = VImage::new_from_buffer(octets.data(), octets.size(), "",
                                                  VImage::option()->set("access", VIPS_ACCESS_SEQUENTIAL));
    // Widened before multiplying: 50000x50000 would overflow an int. PIXELS_MAX is not applied
    // here.
    return static_cast<std::int64_t>(entete.width()) * entete.height();
  }, IMAGE_ILLISIBLE);
}

}  // namespace quillax::images
