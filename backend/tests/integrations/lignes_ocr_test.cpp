// The stretches of text that recognition reads: every glyph, accents and
// leading hyphens included, falls in one, in reading order, and nothing but
// text makes one.
#include "services/lignes_ocr.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>
#include <vips/vips8>

namespace quillax {
namespace {

using vips::VImage;

struct Texte {
  std::string texte;
  int x, y;
  int taille = 14;
};

// A horizontal or vertical rule, in ink.
struct Filet {
  int x, y, largeur, hauteur;
};

struct Cas {
  const char* nom;
  int largeur, hauteur;
  std::vector<Texte> textes;
  std::vector<Filet> filets;
  std::vector<int> ordre;  // the text each stretch lies in, in reading order; each text is a row
  int papier = 255;        // grey levels of the paper and of the glyphs
  int encre = 0;
};

struct Page {
  Image image;
  std::vector<Filet> textes;  // each text's box
};

void PrintTo(const Cas& cas, std::ostream* flux) { *flux << cas.nom; }

// Dark glyphs on light paper, as the preparation leaves any picture.
Page page(const Cas& cas) {
  if (VIPS_INIT("quillax-tests") != 0) throw std::runtime_error("libvips ne démarre pas");
  VImage encre = VImage::black(cas.largeur, cas.hauteur);
  std::vector<Filet> boites;
  for (const Texte& t : cas.textes) {
    const std::string police = "DejaVu Sans " + std::to_string(t.taille);
    const VImage glyphes = VImage::text(t.texte.c_str(), VImage::option()->set("font", police.c_str())->set("dpi", 72));
    encre = encre.insert(glyphes, t.x, t.y);
    boites.push_back({t.x, t.y, glyphes.width(), glyphes.height()});
  }
  for (const Filet& f : cas.filets)
    encre.draw_rect({255}, f.x, f.y, f.largeur, f.hauteur, VImage::option()->set("fill", true));
  const VImage gris = encre.linear((cas.encre - cas.papier) / 255.0, cas.papier).cast(VIPS_FORMAT_UCHAR);
  std::size_t taille = 0;
  void* octets = gris.write_to_memory(&taille);
  Image image{
      cas.largeur, cas.hauteur, 1,
      std::vector<std::uint8_t>(static_cast<std::uint8_t*>(octets), static_cast<std::uint8_t*>(octets) + taille)};
  g_free(octets);
  return {std::move(image), std::move(boites)};
}

bool dedans(const ocr::Segment& s, int x, int y) {
  return x >= s.x && x < s.x + s.largeur && y >= s.y && y < s.y + s.hauteur;
}

class LignesOcr : public ::testing::TestWithParam<Cas> {};

TEST_P(LignesOcr, ChaqueGlypheDansUnSegmentEnOrdreDeLecture) {
  const Cas& cas = GetParam();
  const auto [image, textes] = page(cas);
  const std::vector<ocr::Segment> segments = ocr::segments_de_texte(image);

  std::vector<int> ordre;
  for (std::size_t k = 0; k < segments.size(); ++k) {
    const ocr::Segment& s = segments[k];
    EXPECT_GE(s.x, 0);
    EXPECT_GE(s.y, 0);
    EXPECT_LE(s.x + s.largeur, image.largeur);
    EXPECT_LE(s.y + s.hauteur, image.hauteur);
    // A stretch lies within one text, whatever rule or neighbour is near.
    const auto texte = std::find_if(textes.begin(), textes.end(), [&](const Filet& t) {
      return s.x >= t.x - 1 && s.y >= t.y - 1 && s.x + s.largeur <= t.x + t.largeur + 1 &&
             s.y + s.hauteur <= t.y + t.hauteur + 1;
    });
    ASSERT_NE(texte, textes.end()) << s.x << "," << s.y << " " << s.largeur << "x" << s.hauteur;
    ordre.push_back(static_cast<int>(texte - textes.begin()));
    if (k > 0) {
      EXPECT_EQ(s.rangee != segments[k - 1].rangee, ordre[k] != ordre[k - 1]) << k;
    }
  }
  EXPECT_EQ(ordre, cas.ordre);

  // No ink is left out: an accent or a hyphen outside would be lost.
  int perdus = 0;
  for (int y = 0; y < image.hauteur; ++y)
    for (int x = 0; x < image.largeur; ++x) {
      if (image.octets[static_cast<std::size_t>(y) * image.largeur + x] >= 128) continue;
      const bool lu = std::any_of(segments.begin(), segments.end(), [&](const auto& s) { return dedans(s, x, y); });
      if (!lu && !std::any_of(cas.filets.begin(), cas.filets.end(), [&](const Filet& f) {
            return x >= f.x && x < f.x + f.largeur && y >= f.y && y < f.y + f.hauteur;
          }))
        ++perdus;
    }
  EXPECT_EQ(perdus, 0);
}

const Cas CAS[] = {
    {"vide", 300, 120, {}, {}, {}},
    {"une_ligne", 400, 60, {{"Envoyer le rapport avant vendredi", 20, 20}}, {}, {0}},
    {"deux_lignes",
     400,
     90,
     {{"Première ligne du texte", 20, 15}, {"seconde ligne juste dessous", 20, 35}},
     {},
     {0, 1}},
    // Two windows side by side: the left one's lines, then the right one's.
    {"deux_colonnes",
     700,
     90,
     {{"Colonne de gauche ici", 10, 15},
      {"Texte à droite", 450, 17},
      {"suite de la gauche", 10, 45},
      {"encore à droite", 450, 45}},
     {},
     {0, 2, 1, 3}},
    // Grey paper at a contrast of 4.5:1: its lines are found as on white.
    {"papier_gris",
     500,
     90,
     {{"Texte gris sur fond gris", 20, 15}, {"et une seconde ligne", 20, 45}},
     {},
     {0, 1},
     200,
     84},
    {"contre_le_bord", 300, 40, {{"Bord du cadre", 0, 0}}, {}, {0}},
    {"accents", 400, 60, {{"Élève à l'été, ÇA NÎMES", 20, 20}}, {}, {0}},
    {"tiret_en_tete", 400, 50, {{"-rw-r--r-- 1 root root", 20, 15}}, {}, {0}},
    // The dots of a large "i" are no line of their own.
    {"grand_i", 700, 120, {{"Quillax reconnaissance", 20, 30, 48}}, {}, {0}},
    // A rule just under text does not make its line a page high.
    {"filet_sous_texte", 500, 60, {{"Modifier le texte", 20, 20}}, {{0, 32, 500, 2}}, {0}},
};

INSTANTIATE_TEST_SUITE_P(Cas, LignesOcr, ::testing::ValuesIn(CAS),
                         [](const auto& info) { return std::string(info.param.nom); });

}  // namespace
}  // namespace quillax
