/*
 * Makes the PNG images used by the tests, in memory, with libvips. encre draws the text as a
 * one-band mask; one function inverts it into dark text on white, another uses it as the alpha
 * channel of a black image. png then encodes the result.
 */
#include "integrations/images_test_texte.hpp"

#include <vips/vips8>

#include <fstream>
#include <memory>
#include <stdexcept>

namespace quillax::test {

namespace {

using vips::VImage;

constexpr int MARGE = 40;

// Called before each image is made; once libvips is running, VIPS_INIT has nothing left to do.
void initialiser() {
  if (VIPS_INIT("quillax-tests") != 0) throw std::runtime_error("libvips ne démarre pas");
}

// The text's ink: 255 where the glyphs are, 0 elsewhere, with a margin.
VImage encre(const std::string& texte) {
  initialiser();
  const VImage glyphes = VImage::text(texte.c_str(), VImage::option()->set("font", "DejaVu Sans 28")->set("dpi", 150));
  // Twice the margin is added to each dimension, so 40 pixels surround the glyphs; the added area
  // is 0, like the background.
  return glyphes.embed(MARGE, MARGE, glyphes.width() + 2 * MARGE, glyphes.height() + 2 * MARGE);
}

std::string png(const VImage& image) {
  void* tampon = nullptr;
  std::size_t taille = 0;
  image.write_to_buffer(".png", &tampon, &taille);
  // The buffer belongs to the caller and is freed by g_free, even if the copy below throws.
  const std::unique_ptr<void, decltype(&g_free)> tenu(tampon, g_free);
  return std::string(static_cast<const char*>(tampon), taille);
}

}  // namespace

std::string png_avec_texte(const std::string& texte) {
  // Computes 255 - ink: glyphs at 255 become 0 and the background becomes 255. The result is
  // floating point, hence the cast back to bytes.
  return png(encre(texte).linear(-1.0, 255.0).cast(VIPS_FORMAT_UCHAR).colourspace(VIPS_INTERPRETATION_sRGB));
}

std::string png_texte_transparent(const std::string& texte) {
  const VImage alpha = encre(texte);
  // Three bands of zeros with the size of the mask, which is then added as the fourth band.
  const VImage noir = alpha.new_from_image(std::vector<double>{0, 0, 0}).copy(
      VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB));
  return png(noir.bandjoin(alpha));
}

std::string png_blanc(int largeur, int hauteur) {
  initialiser();
  // Starts from zeros and adds 255 to each band.
  return png(VImage::black(largeur, hauteur, VImage::option()->set("bands", 3))
                 .linear(1.0, 255.0)
                 .cast(VIPS_FORMAT_UCHAR)
                 .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_sRGB)));
}

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& octets) {
  std::ofstream flux(chemin, std::ios::binary);
  flux << octets;
  if (!flux) throw std::runtime_error("écriture impossible: " + chemin.string());
}

}  // namespace quillax::test
