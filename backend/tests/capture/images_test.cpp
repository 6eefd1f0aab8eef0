#include <gtest/gtest.h>
#include <vips/vips.h>

#include <fstream>

#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::images {
namespace {

namespace fs = std::filesystem;

// Left half one colour, right half another.
Image deux_couleurs(int largeur, int hauteur, int canaux) {
  Image image{largeur, hauteur, canaux, {}};
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) {
      const bool gauche = x < largeur / 2;
      image.octets.insert(image.octets.end(), {std::uint8_t(gauche ? 200 : 10), 30, std::uint8_t(gauche ? 10 : 220)});
      if (canaux == 4) image.octets.push_back(std::uint8_t(x % 256));
    }
  return image;
}

fs::path ecrire(const fs::path& chemin, const std::string& octets) {
  std::ofstream(chemin, std::ios::binary) << octets;
  return chemin;
}

TEST(Images, AjusterDansUneBoiteSansAgrandir) {
  struct Cas {
    int largeur, hauteur, attendue_l, attendue_h;
  };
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
  const auto a_gauche = r.octets.begin() + (r.largeur * (r.hauteur / 2) + 10) * 4;
  const auto a_droite = r.octets.begin() + (r.largeur * (r.hauteur / 2) + r.largeur - 10) * 4;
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

TEST(Images, ChargerUneImageGriseEnRgb) {
  test::DossierTemporaire dossier;
  const Image gris{3, 2, 1, {0, 50, 100, 150, 200, 250}};
  const Image relue = charger(ecrire(dossier.chemin() / "gris.png", encoder_png(gris)));
  ASSERT_EQ(relue.canaux, 3);
  EXPECT_EQ(relue.octets[3 * 4], relue.octets[3 * 4 + 2]);  // R = B for a grey pixel
  EXPECT_NEAR(relue.octets[3 * 4], 200, 1);
}

TEST(Images, EchecRenduCommeErreurImageEtTamponVide) {
  test::DossierTemporaire dossier;
  const fs::path faux = ecrire(dossier.chemin() / "faux.png", "pas une image");
  EXPECT_THROW(charger(faux), ErreurImage);
  EXPECT_THROW(charger(dossier.chemin() / "absent.png"), ErreurImage);
  EXPECT_STREQ(vips_error_buffer(), "");
}

}  // namespace
}  // namespace quillax::images
