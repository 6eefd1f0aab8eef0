/*
 * Converts hand-built X images to BGRX bytes and compares the result exactly, with no X server
 * involved. imageServeur describes a caller's buffer as an XImage, and ajouter_bgrx appends its
 * pixels to a vector. One test covers 32-bit pixels with and without row padding, the other 16-bit
 * pixels read through their colour masks.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "plateformes/x11/x11_image.hpp"

namespace quillax::capture {
namespace {

// An image as the server hands it, over `donnees`, without a connection.
XImage imageServeur(std::vector<char>& donnees, int largeur, int hauteur, int bits, int ligne, unsigned long rouge,
                    unsigned long vert, unsigned long bleu) {
  XImage image{};
  image.width = largeur;
  image.height = hauteur;
  image.format = ZPixmap;
  // Borrowed, not copied: the vector must outlive the image and must not be resized meanwhile.
  image.data = donnees.data();
  image.byte_order = LSBFirst;
  image.bitmap_unit = 32;
  image.bitmap_bit_order = LSBFirst;
  image.bitmap_pad = 32;
  image.depth = bits == 32 ? 24 : 16;
  image.bytes_per_line = ligne;
  image.bits_per_pixel = bits;
  image.red_mask = rouge;
  image.green_mask = vert;
  image.blue_mask = bleu;
  // Comes last because Xlib picks the pixel access functions from the fields set above.
  XInitImage(&image);
  return image;
}

TEST(ImageX11, LesRangeesSAjoutentEnBgrxSansLeurBourrage) {
  // Two pixels a row: (R, G, B) = (1, 2, 3) then (4, 5, 6), second row + 10; bytes after the
  // row's end are the server's padding.
  const std::vector<std::uint8_t> attendu{3, 2, 1, 0, 6, 5, 4, 0, 13, 12, 11, 0, 16, 15, 14, 0};
  // Two pixels take 8 bytes; with rows of 12 the last four are 'x' padding that must not reach the
  // output.
  for (int ligne : {8, 12}) {
    std::vector<char> donnees(static_cast<std::size_t>(ligne) * 2, 'x');
    // Blue comes first in memory: at x = 1, y = 1 the bytes are 16, 15, 14, that is (R, G, B) =
    // (14, 15, 16).
    for (int y = 0; y < 2; ++y)
      for (int x = 0; x < 2; ++x)
        for (int c = 0; c < 3; ++c) donnees[y * ligne + x * 4 + c] = static_cast<char>(3 * x + 3 - c + 10 * y);
    // Clears the unused fourth byte of both pixels, which the fill had set to 'x' and the expected
    // bytes have as 0.
    for (int y = 0; y < 2; ++y) donnees[y * ligne + 3] = donnees[y * ligne + 7] = 0;
    XImage image = imageServeur(donnees, 2, 2, 32, ligne, 0xff0000, 0xff00, 0xff);
    // The byte already there must survive, since rows are appended.
    std::vector<std::uint8_t> cible{42};
    ajouter_bgrx(image, cible);
    std::vector<std::uint8_t> complet{42};
    complet.insert(complet.end(), attendu.begin(), attendu.end());
    EXPECT_EQ(cible, complet) << "ligne de " << ligne << " octets";
  }
}

TEST(ImageX11, UnAutreFormatPasseParSesMasques) {
  // RGB 5-6-5: full red, full green, full blue, white.
  std::vector<char> donnees(8);
  const std::uint16_t pixels[] = {0xf800, 0x07e0, 0x001f, 0xffff};
  for (int i = 0; i < 4; ++i) {
    // Low byte first, as byte_order says: 0xf800 is stored as 00 f8.
    donnees[2 * i] = static_cast<char>(pixels[i] & 0xff);
    donnees[2 * i + 1] = static_cast<char>(pixels[i] >> 8);
  }
  XImage image = imageServeur(donnees, 2, 2, 16, 4, 0xf800, 0x07e0, 0x001f);
  std::vector<std::uint8_t> cible;
  ajouter_bgrx(image, cible);
  // Full 5-bit and 6-bit channels both widen to 255, so 0xf800 becomes 0, 0, 255, 0.
  EXPECT_EQ(cible, (std::vector<std::uint8_t>{0, 0, 255, 0, 0, 255, 0, 0, 255, 0, 0, 0, 255, 255, 255, 0}));
}

}  // namespace
}  // namespace quillax::capture
