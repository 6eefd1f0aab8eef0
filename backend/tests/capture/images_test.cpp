/*
 * Checks the image service with small synthetic pictures built in memory: shrinking to a box, PNG
 * encoding, reading back from disk and the reporting of failures. The pixel patterns make a
 * shifted or mixed-up byte visible when charger's result is compared with the source. The fast
 * encoder gets a second check that walks the PNG chunks by hand and inflates the rows, so its
 * output is not judged by the image library's reader alone.
 */
#include <gtest/gtest.h>
#include <vips/vips.h>
#include <zlib.h>

#include <fstream>
#include <optional>
#include <random>

#include "services/images.hpp"
#include "services/png_rapide.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::images {
namespace {

namespace fs = std::filesystem;

// Left half one colour, right half another.
Image deux_couleurs(int largeur, int hauteur, int canaux) {
  Image image{largeur, hauteur, canaux, {}};
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) {
      // Integer division gives the middle column of an odd width to the right half: for 37,
      // columns 0 to 17 are left and 18 to 36 are right.
      const bool gauche = x < largeur / 2;
      image.octets.insert(image.octets.end(), {std::uint8_t(gauche ? 200 : 10), 30, std::uint8_t(gauche ? 10 : 220)});
      // Alpha follows the column, so column 0 is fully transparent, and an exact round trip must
      // keep the colours even there.
      if (canaux == 4) image.octets.push_back(std::uint8_t(x % 256));
    }
  return image;
}

fs::path ecrire(const fs::path& chemin, const std::string& octets) {
  // The temporary stream is destroyed at the end of this statement, which flushes and closes the
  // file before a reader gets the path.
  std::ofstream(chemin, std::ios::binary) << octets;
  return chemin;
}

TEST(Images, AjusterDansUneBoiteSansAgrandir) {
  struct Cas {
    int largeur, hauteur, attendue_l, attendue_h;
  };
  // One scale serves both sides: 1000x500 is multiplied by 0.44 and gives 440x220. For 441x20 the
  // height comes to 19.95, which must round up to 20, while 100x50 already fits and keeps its
  // size.
  const Cas cas[] = {
      {1000, 500, 440, 220}, {500, 1000, 220, 440}, {880, 880, 440, 440},
      {100, 50, 100, 50},    {440, 440, 440, 440},  {441, 20, 440, 20},
  };
  for (const auto& c : cas) {
    const Image r = ajuster(deux_couleurs(c.largeur, c.hauteur, 3), 440, 440);
    EXPECT_EQ(r.largeur, c.attendue_l) << c.largeur << "x" << c.hauteur;
    EXPECT_EQ(r.hauteur, c.attendue_h) << c.largeur << "x" << c.hauteur;
    EXPECT_EQ(r.canaux, 3);
    EXPECT_EQ(r.octets.size(), static_cast<std::size_t>(r.largeur) * r.hauteur * 3);
  }
}

TEST(Images, AjusterGardeLeContenuEtLaTransparence) {
  const Image r = ajuster(deux_couleurs(900, 300, 4), 440, 440);
  ASSERT_EQ(r.canaux, 4);
  // Both samples lie on the middle row, ten pixels in from an edge and so far from the blended
  // seam. 900x300 shrinks to 440 wide and about 147 high, so the left one is pixel 440 * 73 + 10,
  // times 4 bytes.
  const auto a_gauche = r.octets.begin() + (r.largeur * (r.hauteur / 2) + 10) * 4;
  const auto a_droite = r.octets.begin() + (r.largeur * (r.hauteur / 2) + r.largeur - 10) * 4;
  // This sample comes from around source column 20, where alpha is only about 20. Getting the full
  // colour back shows that it was not left multiplied by alpha.
  EXPECT_EQ(std::vector<int>(a_gauche, a_gauche + 3), (std::vector<int>{200, 30, 10}));
  EXPECT_EQ(std::vector<int>(a_droite, a_droite + 3), (std::vector<int>{10, 30, 220}));
}

TEST(Images, PngAllerRetourExact) {
  test::DossierTemporaire dossier;
  for (int canaux : {3, 4}) {
    const Image image = deux_couleurs(37, 11, canaux);
    const std::string png = encoder_png(image);
    ASSERT_GT(png.size(), 8u);
    EXPECT_EQ(png.substr(0, 8), "\x89PNG\r\n\x1a\n");
    const Image relue = charger(ecrire(dossier.chemin() / "image.png", png));
    EXPECT_EQ(relue.largeur, 37);
    EXPECT_EQ(relue.hauteur, 11);
    EXPECT_EQ(relue.canaux, canaux);
    EXPECT_EQ(relue.octets, image.octets) << canaux;
  }
}

// The rows a PNG's zlib stream holds, each after its filter byte, once every chunk's CRC and
// the stream's own checksum are checked, as a strict reader does; nothing when one is wrong.
std::optional<std::string> rangeesPng(const std::string& png) {
  const auto u32 = [&](std::size_t ou) {
    return std::uint32_t(std::uint8_t(png[ou])) << 24 | std::uint32_t(std::uint8_t(png[ou + 1])) << 16 |
           std::uint32_t(std::uint8_t(png[ou + 2])) << 8 | std::uint32_t(std::uint8_t(png[ou + 3]));
  };
  std::string idat;
  std::uint32_t largeur = 0, hauteur = 0, canaux = 0;
  // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, hence 12 bytes beyond
  // the data. The walk starts after the 8-byte signature.
  for (std::size_t ou = 8; ou + 12 <= png.size();) {
    const std::uint32_t taille = u32(ou);
    const std::string type = png.substr(ou + 4, 4);
    const auto* debut = reinterpret_cast<const Bytef*>(png.data() + ou + 4);
    // The CRC covers the type and the data but not the length, so it runs over taille + 4 bytes.
    if (crc32(0, debut, taille + 4) != u32(ou + 8 + taille)) return std::nullopt;
    if (type == "IHDR") {
      largeur = u32(ou + 8);
      hauteur = u32(ou + 12);
      canaux = png[ou + 17] == 6 ? 4 : 3;
    }
    // The zlib stream may be split over several IDAT chunks at arbitrary points, so the pieces are
    // joined before inflating.
    if (type == "IDAT") idat += png.substr(ou + 8, taille);
    ou += 12 + taille;
  }
  // One filter byte is added per row: 37x11 with 4 channels gives (148 + 1) * 11 = 1639 bytes.
  std::string rangees((largeur * canaux + 1) * hauteur, '\0');
  uLongf lus = rangees.size();
  // uncompress verifies the Adler-32 at the end of the stream. A valid stream that holds too few
  // rows still returns Z_OK, which is why lus is compared too.
  if (uncompress(reinterpret_cast<Bytef*>(rangees.data()), &lus, reinterpret_cast<const Bytef*>(idat.data()),
                 idat.size()) != Z_OK || lus != rangees.size())
    return std::nullopt;
  return rangees;
}

TEST(Images, PngRapideReluExactPourToutesLesBandes) {
  test::DossierTemporaire dossier;
  // Pixels told apart by position and noise that defeats the matcher, so a band out of place
  // or a stream cut wrong shows.
  std::mt19937 hasard(3);
  struct Cas {
    int largeur, hauteur, canaux;
  };
  // One row; under the threshold for bands; several bands of uneven heights; more bands than rows.
  for (const Cas& cas : {Cas{1, 1, 3}, Cas{37, 11, 4}, Cas{1531, 977, 3}, Cas{1021, 1031, 4}, Cas{1500000, 3, 3}}) {
    Image image{cas.largeur, cas.hauteur, cas.canaux, {}};
    image.octets.resize(static_cast<std::size_t>(cas.largeur) * cas.hauteur * cas.canaux);
    for (std::size_t i = 0; i < image.octets.size(); ++i)
      image.octets[i] = static_cast<std::uint8_t>(i % 7 == 0 ? hasard() : i / 3);
    const std::string png = encoder_png_rapide(image);
    const Image relue = charger(ecrire(dossier.chemin() / "rapide.png", png));
    EXPECT_EQ(relue.largeur, cas.largeur);
    EXPECT_EQ(relue.hauteur, cas.hauteur);
    EXPECT_EQ(relue.canaux, cas.canaux);
    EXPECT_TRUE(relue.octets == image.octets) << cas.largeur << "x" << cas.hauteur << "x" << cas.canaux;
    // The engine's reader forgives a wrong stream checksum; the application's may not.
    std::string attendues;
    const std::size_t ligne = static_cast<std::size_t>(cas.largeur) * cas.canaux;
    // Filter byte 0 means an unfiltered row, so the expected stream is simply the raw rows, each
    // behind a zero.
    for (int y = 0; y < cas.hauteur; ++y)
      attendues.append(1, '\0').append(reinterpret_cast<const char*>(image.octets.data()) + ligne * y, ligne);
    const std::optional<std::string> rangees = rangeesPng(png);
    ASSERT_TRUE(rangees) << "sommes de contrôle fausses, " << cas.largeur << "x" << cas.hauteur;
    EXPECT_TRUE(*rangees == attendues) << cas.largeur << "x" << cas.hauteur << "x" << cas.canaux;
  }
  // A 2x2 RGB image needs 12 bytes, so a buffer of 5 must be refused.
  EXPECT_THROW(encoder_png_rapide(Image{2, 2, 3, std::vector<std::uint8_t>(5)}), std::invalid_argument);
}

TEST(Images, ChargerUneImageGriseEnRgb) {
  test::DossierTemporaire dossier;
  const Image gris{3, 2, 1, {0, 50, 100, 150, 200, 250}};
  const Image relue = charger(ecrire(dossier.chemin() / "gris.png", encoder_png(gris)));
  ASSERT_EQ(relue.canaux, 3);
  EXPECT_EQ(relue.octets[3 * 4], relue.octets[3 * 4 + 2]);  // R = B for a grey pixel
  // Offset 12 is the fifth pixel, column 1 of row 1, whose grey is 200. The tolerance leaves room
  // for rounding in the colour conversion.
  EXPECT_NEAR(relue.octets[3 * 4], 200, 1);
}

TEST(Images, EchecRenduCommeErreurImageEtTamponVide) {
  test::DossierTemporaire dossier;
  const fs::path faux = ecrire(dossier.chemin() / "faux.png", "pas une image");
  EXPECT_THROW(charger(faux), ErreurImage);
  EXPECT_THROW(charger(dossier.chemin() / "absent.png"), ErreurImage);
  // libvips appends its messages to a global buffer, so text left there would turn up in the
  // report of a later, unrelated failure.
  EXPECT_STREQ(vips_error_buffer(), "");
}

}  // namespace
}  // namespace quillax::images
