// What a person reads on a screen, the recognition reads: each case of the
// rendered set must yield every one of its words, accents included.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "integrations/images_test_texte.hpp"
#include "integrations/jeu_ocr.hpp"
#include "services/images.hpp"
#include "services/ocr.hpp"
#include "services/preparation_ocr.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

class LectureOcr : public ::testing::TestWithParam<test::CasOcr> {
 protected:
  test::EnvironnementIsole isole_;
  test::DossierTemporaire dossier_;
};

TEST_P(LectureOcr, ChaqueMotEstLu) {
  const test::CasOcr& cas = GetParam();
  const auto chemin = dossier_.chemin() / (cas.nom + ".png");
  test::ecrire_fichier(chemin, test::png_cas(cas));
  const ocr::Resultat resultat = ocr::extraire_texte(chemin);
  ASSERT_TRUE(resultat.disponible);
  const std::vector<std::string> lus = test::mots(resultat.texte);
  for (const std::string& mot : test::mots(cas.texte))
    EXPECT_NE(std::find(lus.begin(), lus.end(), mot), lus.end()) << "« " << mot << " » manque dans: " << resultat.texte;
}

INSTANTIATE_TEST_SUITE_P(Jeu, LectureOcr, ::testing::ValuesIn(test::jeu_ocr()),
                         [](const auto& info) { return info.param.nom; });

}  // namespace
}  // namespace quillax

namespace quillax {
namespace {

Image gris_du_cas(const test::CasOcr& cas) { return ocr::en_gris(images::decoder(test::png_cas(cas))); }

// Light text on dark reads as dark text on light, the same as the other way round.
TEST(PreparationOcr, ClairSurSombreDevientSombreSurClair) {
  const test::CasOcr sombre{"s", "Fenêtre", 20, "", test::SOMBRE_SUR_CLAIR};
  test::CasOcr clair = sombre;
  clair.teinte = test::CLAIR_SUR_SOMBRE;
  Image a = gris_du_cas(sombre), b = gris_du_cas(clair);
  ocr::redresser_polarite(a);
  ocr::redresser_polarite(b);
  ASSERT_EQ(a.octets.size(), b.octets.size());
  std::size_t proches = 0;
  for (std::size_t i = 0; i < a.octets.size(); ++i) proches += std::abs(a.octets[i] - b.octets[i]) < 48;
  EXPECT_GT(proches, a.octets.size() * 98 / 100);
}

TEST(PreparationOcr, PhotographieDevientPapierBlanc) {
  Image bruit{64, 64, 1, std::vector<std::uint8_t>(64 * 64)};
  for (std::size_t i = 0; i < bruit.octets.size(); ++i) bruit.octets[i] = static_cast<std::uint8_t>((i * 7919) % 251);
  ocr::redresser_polarite(bruit);
  EXPECT_TRUE(std::all_of(bruit.octets.begin(), bruit.octets.end(), [](std::uint8_t n) { return n == 255; }));
}

// A frame round large bold text: the sparse-text layout would take it for a picture and
// read nothing inside; rules and frames go before recognition.
TEST(PreparationOcr, TexteEncadreDeGrandeTaille) {
  const test::CasOcr cas{"cadre", "QUILLAX", 130, "Bold", test::SOMBRE_SUR_CLAIR, 800, 420};
  Image image = images::decoder(test::png_cas(cas));
  for (int y = 20; y < 400; ++y)
    for (int x = 20; x < 780; ++x) {
      if (x >= 28 && x < 772 && y >= 28 && y < 392) continue;
      for (int k = 0; k < image.canaux; ++k)
        image.octets[(static_cast<std::size_t>(y) * image.largeur + x) * image.canaux + k] = k == 1 ? 200 : 0;
    }
  EXPECT_EQ(ocr::extraire_texte(image).texte, "QUILLAX");
}

// Small text is scaled up to about the height Tesseract reads best; large text is left
// alone, huge text brought down.
TEST(PreparationOcr, PetitTexteAgrandi) {
  struct Cas {
    int taille;
    double facteur_min, facteur_max;
  };
  for (const Cas& c : {Cas{9, 3.0, 4.0}, Cas{14, 1.6, 2.6}, Cas{48, 1.0, 1.0}, Cas{160, 0.25, 0.6}}) {
    const test::CasOcr cas{"t", "Préférences système", c.taille, "", test::SOMBRE_SUR_CLAIR};
    const Image image = images::decoder(test::png_cas(cas));
    const ocr::PagePreparee page = ocr::preparer(ocr::en_gris(image));
    EXPECT_GE(page.facteur, c.facteur_min) << c.taille;
    EXPECT_LE(page.facteur, c.facteur_max) << c.taille;
    EXPECT_NEAR(page.gris.largeur, image.largeur * page.facteur, 1.0) << c.taille;
  }
}

}  // namespace
}  // namespace quillax
