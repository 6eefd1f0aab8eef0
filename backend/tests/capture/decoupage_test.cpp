/*
 * Checks how a zone given in desktop coordinates is cut out of a picture that may have more pixels
 * than the desktop has units. The source picture encodes each pixel's position in its colour, so
 * the result reveals both where the cut began and whether the channels were reordered.
 */
#include <gtest/gtest.h>

#include "plateformes/wayland/saisisseur_wayland.hpp"

namespace quillax::capture {
namespace {

// A picture where each pixel tells its place: red x, green y, blue 7.
Image repere(int largeur, int hauteur, int canaux) {
  Image image{largeur, hauteur, canaux, {}};
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) {
      image.octets.insert(image.octets.end(), {static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), 7});
      if (canaux == 4) image.octets.push_back(255);
    }
  return image;
}

// With a desktop 4 units wide starting at -4 and a picture 8 pixels wide, the scale is 2: zone x =
// -2 lies 2 units in, so the cut starts at pixel 4. A zone passing the edge is trimmed: from x = 3
// only one unit remains, hence 2 pixels.
TEST(Decoupage, ZoneDuBureauALEchelleDeLImage) {
  struct Cas {
    const char* nom;
    int canaux;
    Zone bureau, zone;
    int x, y, largeur, hauteur;  // expected, in the picture's pixels
  };
  // The picture is 8 × 4 pixels.
  const Cas cas[] = {
      {"échelle 2", 3, {0, 0, 4, 2}, {2, 1, 2, 1}, 4, 2, 4, 2},
      {"avec transparence", 4, {0, 0, 4, 2}, {2, 1, 2, 1}, 4, 2, 4, 2},
      {"échelle 1, bureau entier", 3, {0, 0, 8, 4}, {0, 0, 8, 4}, 0, 0, 8, 4},
      {"origine négative", 3, {-4, 0, 4, 2}, {-2, 0, 2, 2}, 4, 0, 4, 4},
      {"zone qui déborde", 3, {0, 0, 4, 2}, {3, 1, 5, 5}, 6, 2, 2, 2},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Saisie saisie = decouper(repere(8, 4, c.canaux), c.bureau, c.zone);
    ASSERT_EQ(saisie.largeur, c.largeur);
    ASSERT_EQ(saisie.hauteur, c.hauteur);
    // The result has four bytes per pixel, whether the source had three channels or four.
    ASSERT_EQ(saisie.bgrx.size(), static_cast<std::size_t>(c.largeur * c.hauteur * 4));
    for (int y = 0; y < c.hauteur; ++y)
      for (int x = 0; x < c.largeur; ++x) {
        const std::uint8_t* p = saisie.bgrx.data() + (y * c.largeur + x) * 4;
        EXPECT_EQ(p[0], 7);
        EXPECT_EQ(p[1], c.y + y);
        EXPECT_EQ(p[2], c.x + x);
      }
  }
}

}  // namespace
}  // namespace quillax::capture
