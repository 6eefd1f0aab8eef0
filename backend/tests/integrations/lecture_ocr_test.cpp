// What a person reads on a screen, the recognition reads: each case of the
// rendered set must yield every one of its words, accents included.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <vips/vips8>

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

using vips::VImage;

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

// A huge bold word in a green 8 px frame, as a capture of it shows, and below it what an
// annotation adds: a red arrow, and a blur over a few grey bars whose ends stick out under
// it, small squares that outnumber the word's letters.
struct GrandMot {
  const char* nom;
  int largeur, hauteur;
  int cadre;     // the frame's outer edge, from each side
  int y_mot;     // the word's middle
  bool annotee;  // with the arrow and the blur
};

void PrintTo(const GrandMot& cas, std::ostream* flux) { *flux << cas.nom; }

Image grand_mot(const GrandMot& cas) {
  if (VIPS_INIT("quillax-tests") != 0) throw std::runtime_error("libvips ne démarre pas");
  const VImage mot = VImage::text("QUILLAX", VImage::option()->set("font", "DejaVu Sans Bold 130")->set("dpi", 72));
  const VImage encre =
      mot.embed((cas.largeur - mot.width()) / 2, cas.y_mot - mot.height() / 2, cas.largeur, cas.hauteur);
  const double a = (test::SOMBRE_SUR_CLAIR.encre - test::SOMBRE_SUR_CLAIR.fond) / 255.0;
  VImage page = encre.linear(a, test::SOMBRE_SUR_CLAIR.fond)
                    .cast(VIPS_FORMAT_UCHAR)
                    .copy(VImage::option()->set("interpretation", VIPS_INTERPRETATION_B_W))
                    .colourspace(VIPS_INTERPRETATION_sRGB)
                    .copy_memory();
  const std::vector<double> vert{0, 200, 0};
  const int c = cas.cadre, l = cas.largeur - 2 * c, h = cas.hauteur - 2 * c;
  for (const auto& [x, y, largeur, hauteur] :
       {std::array{c, c, l, 8}, std::array{c, c + h - 8, l, 8}, std::array{c, c, 8, h}, std::array{c + l - 8, c, 8, h}})
    page.draw_rect(vert, x, y, largeur, hauteur, VImage::option()->set("fill", true));
  if (cas.annotee) {
    const std::vector<double> rouge{210, 50, 40}, barre{90, 90, 90}, flou{187, 187, 187};
    for (int d = -1; d <= 1; ++d) {
      page.draw_line(rouge, 80, 355 + d, 310, 278 + d);
      page.draw_line(rouge, 310, 278 + d, 294, 276 + d);
      page.draw_line(rouge, 310, 278 + d, 298, 290 + d);
    }
    for (int x = 430; x < 760; x += 12)
      page.draw_rect(barre, x, 250, 5, 122, VImage::option()->set("fill", true));
    page.draw_rect(flou, 428, 240, 284, 122, VImage::option()->set("fill", true));
    // Blurred down to the block's lower edge: the bars' ends stay sharp under it.
    page = page.insert(page.extract_area(420, 232, 300, 130).gaussblur(3).cast(VIPS_FORMAT_UCHAR), 420, 232);
  }
  std::size_t taille = 0;
  void* octets = page.write_to_memory(&taille);
  const std::unique_ptr<void, decltype(&g_free)> tenu(octets, g_free);
  const auto* debut = static_cast<std::uint8_t*>(octets);
  return Image{cas.largeur, cas.hauteur, 3, std::vector<std::uint8_t>(debut, debut + taille)};
}

class LectureGrandMotEncadre : public ::testing::TestWithParam<GrandMot> {};

// A frame round large bold text: the sparse-text layout would take it for a picture and
// read nothing inside; rules and frames go before recognition. What an annotation adds
// below never hides the word, whatever scale the small pieces there call for; the blur
// and the bars may read as a few letters of their own.
TEST_P(LectureGrandMotEncadre, MotLu) {
  const GrandMot& cas = GetParam();
  const ocr::Resultat resultat = ocr::extraire_texte(grand_mot(cas));
  if (cas.annotee) {
    const std::vector<std::string> lus = test::mots(resultat.texte);
    EXPECT_NE(std::find(lus.begin(), lus.end(), "QUILLAX"), lus.end()) << resultat.texte;
  } else {
    EXPECT_EQ(resultat.texte, "QUILLAX");
  }
}

INSTANTIATE_TEST_SUITE_P(Cas, LectureGrandMotEncadre,
                         ::testing::Values(GrandMot{"seul", 800, 420, 20, 210, false},
                                           GrandMot{"fleche_et_flou_dessous", 780, 400, 0, 110, true}),
                         [](const auto& info) { return std::string(info.param.nom); });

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
