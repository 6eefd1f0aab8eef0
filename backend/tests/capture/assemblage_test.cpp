#include "services/assemblage.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

namespace quillax::assemblage {
namespace {

constexpr int LARGEUR_PAGE = 320;
constexpr int ENTETE = 36;
constexpr int PIED = 28;
constexpr int VUE = 220;  // rows of the page in view
constexpr int BARRE = 12;
constexpr int PERIODE_TABLE = 24;

struct Couleur {
  std::uint8_t r, g, b;
};

Image vierge(int largeur, int hauteur, Couleur fond) {
  Image image{largeur, hauteur, 3, {}};
  image.octets.resize(static_cast<std::size_t>(largeur) * hauteur * 3);
  for (std::size_t i = 0; i < image.octets.size(); i += 3) {
    image.octets[i] = fond.r;
    image.octets[i + 1] = fond.g;
    image.octets[i + 2] = fond.b;
  }
  return image;
}

void poser(Image& image, int x, int y, Couleur c) {
  std::uint8_t* p = image.octets.data() + (static_cast<std::size_t>(y) * image.largeur + x) * 3;
  p[0] = c.r;
  p[1] = c.g;
  p[2] = c.b;
}

// A line of words: glyph-like strokes with grey, antialiased edges, every
// line different from the others.
void ligne_de_texte(Image& image, int haut, std::mt19937& alea, Couleur encre) {
  int x = 8;
  while (x < image.largeur - 40) {
    const int mot = 10 + static_cast<int>(alea() % 40);
    for (int i = 0; i < mot && x + i < image.largeur - 8; ++i) {
      const int trait = alea() % 3;
      if (trait == 0) continue;
      const int debut = haut + 2 + static_cast<int>(alea() % 4);
      const int fin = haut + 10 + static_cast<int>(alea() % 5);
      for (int y = debut; y < fin; ++y) poser(image, x + i, y, encre);
      const Couleur bord{static_cast<std::uint8_t>((encre.r + 250) / 2), static_cast<std::uint8_t>((encre.g + 250) / 2),
                         static_cast<std::uint8_t>((encre.b + 250) / 2)};
      poser(image, x + i, debut - 1, bord);
      poser(image, x + i, fin, bord);
    }
    x += mot + 6;
  }
}

// Page rows: text, a table of identical rows (what invites a false overlap),
// a photograph-like area, more text.
Image page_longue(int lignes_avant, int rangees_table, int lignes_apres) {
  const int hauteur = 10 + lignes_avant * 22 + rangees_table * PERIODE_TABLE + 200 + lignes_apres * 22 + 10;
  Image page = vierge(LARGEUR_PAGE, hauteur, {250, 250, 250});
  std::mt19937 alea(12345);
  int y = 10;
  for (int i = 0; i < lignes_avant; ++i, y += 22) ligne_de_texte(page, y, alea, {30, 30, 40});
  for (int i = 0; i < rangees_table; ++i, y += PERIODE_TABLE) {
    for (int x = 0; x < LARGEUR_PAGE; ++x) poser(page, x, y, {190, 190, 205});
    for (int x = 20; x < 120; x += 3)
      for (int k = 8; k < 16; ++k) poser(page, x, y + k, {60, 90, 160});
    for (int x = 180; x < 300; x += 5)
      for (int k = 6; k < 18; ++k) poser(page, x, y + k, {120, 40, 40});
  }
  for (int i = 0; i < 200; ++i, ++y)
    for (int x = 0; x < LARGEUR_PAGE; ++x)
      poser(page, x, y,
            {static_cast<std::uint8_t>((x * 3 + y * 2) % 256), static_cast<std::uint8_t>((x ^ y) & 255),
             static_cast<std::uint8_t>((x * 7919 + y * 104729) % 251)});
  for (int i = 0; i < lignes_apres; ++i, y += 22) ligne_de_texte(page, y, alea, {20, 60, 20});
  return page;
}

Image bandeau(int largeur, int hauteur, Couleur fond, std::uint32_t graine) {
  Image image = vierge(largeur, hauteur, fond);
  std::mt19937 alea(graine);
  ligne_de_texte(image, (hauteur - 16) / 2, alea, {255, 255, 255});
  return image;
}

void coller(Image& cible, const Image& source, int x0, int y0, int source_y, int lignes, int colonnes) {
  for (int y = 0; y < lignes; ++y)
    std::copy_n(source.octets.data() + (static_cast<std::size_t>(source_y + y) * source.largeur) * 3, colonnes * 3,
                cible.octets.data() + (static_cast<std::size_t>(y0 + y) * cible.largeur + x0) * 3);
}

struct Fenetre {
  bool entete_et_pied = true;
  bool barre = true;
  int largeur() const { return LARGEUR_PAGE + (barre ? BARRE : 0); }
  int haut_vue() const { return entete_et_pied ? ENTETE : 0; }
  int hauteur() const { return VUE + (entete_et_pied ? ENTETE + PIED : 0); }
};

const Image& entete_fixe() {
  static const Image image = bandeau(LARGEUR_PAGE + BARRE, ENTETE, {40, 70, 140}, 7);
  return image;
}
const Image& pied_fixe() {
  static const Image image = bandeau(LARGEUR_PAGE + BARRE, PIED, {90, 90, 90}, 8);
  return image;
}

// What the screen shows with the page scrolled to `position`: header, the
// page in view, the scroll bar (track and a thumb that follows), footer.
Image prise(const Image& page, const Fenetre& f, int position) {
  Image image = vierge(f.largeur(), f.hauteur(), {0, 0, 0});
  if (f.entete_et_pied) {
    coller(image, entete_fixe(), 0, 0, 0, ENTETE, f.largeur());
    coller(image, pied_fixe(), 0, ENTETE + VUE, 0, PIED, f.largeur());
  }
  coller(image, page, 0, f.haut_vue(), position, VUE, LARGEUR_PAGE);
  if (f.barre) {
    const int pouce = VUE * VUE / page.hauteur;
    const int haut_pouce = position * (VUE - pouce) / (page.hauteur - VUE);
    for (int y = 0; y < VUE; ++y) {
      const bool dans = y >= haut_pouce && y < haut_pouce + pouce;
      for (int x = LARGEUR_PAGE; x < f.largeur(); ++x)
        poser(image, x, f.haut_vue() + y, dans ? Couleur{140, 140, 150} : Couleur{228, 228, 228});
    }
  }
  return image;
}

// Positions step by step down to the end of the page, and once more there, as
// a scrolling session stops after a grab that brought nothing.
std::vector<int> positions(const Image& page, int pas) {
  std::vector<int> liste{0};
  const int fin = page.hauteur - VUE;
  while (liste.back() < fin) liste.push_back(std::min(liste.back() + pas, fin));
  liste.push_back(fin);
  return liste;
}

// Re-rendered pixels: a few pixels of the rows already seen shifted slightly.
void bruiter(Image& image, int haut, int lignes, std::uint32_t graine) {
  std::mt19937 alea(graine);
  for (int y = haut; y < haut + lignes; ++y)
    for (int x = 0; x < image.largeur; ++x) {
      if (alea() % 32 != 0) continue;
      std::uint8_t* p = image.octets.data() + (static_cast<std::size_t>(y) * image.largeur + x) * 3;
      const int ecart = static_cast<int>(alea() % 61) - 30;
      for (int k = 0; k < 3; ++k) p[k] = static_cast<std::uint8_t>(std::clamp(p[k] + ecart, 0, 255));
    }
}

// The page as it should come out: header and footer once, no scroll bar, the
// page's rows [0, bas).
Image attendue(const Image& page, const Fenetre& f, int bas) {
  const int entete = f.entete_et_pied ? ENTETE : 0;
  const int pied = f.entete_et_pied ? PIED : 0;
  Image image = vierge(LARGEUR_PAGE, entete + bas + pied, {0, 0, 0});
  if (f.entete_et_pied) {
    coller(image, entete_fixe(), 0, 0, 0, ENTETE, LARGEUR_PAGE);
    coller(image, pied_fixe(), 0, ENTETE + bas, 0, PIED, LARGEUR_PAGE);
  }
  coller(image, page, 0, entete, 0, bas, LARGEUR_PAGE);
  return image;
}

// The first differing row, for a readable failure.
std::string difference(const Image& obtenue, const Image& voulue) {
  if (obtenue.largeur != voulue.largeur || obtenue.hauteur != voulue.hauteur)
    return "taille " + std::to_string(obtenue.largeur) + "x" + std::to_string(obtenue.hauteur) + " au lieu de " +
           std::to_string(voulue.largeur) + "x" + std::to_string(voulue.hauteur);
  const std::size_t ligne = static_cast<std::size_t>(voulue.largeur) * 3;
  for (int y = 0; y < voulue.hauteur; ++y)
    if (!std::equal(obtenue.octets.begin() + y * ligne, obtenue.octets.begin() + (y + 1) * ligne,
                    voulue.octets.begin() + y * ligne))
      return "première ligne différente: " + std::to_string(y);
  return {};
}

TEST(Assemblage, RendLaPageExacteAuPixelPres) {
  struct Cas {
    const char* nom;
    int pas;
    std::optional<int> pas_annonce;
    Fenetre fenetre;
    bool bruit;
  };
  const Cas cas[] = {
      {"pas de 100, entête, pied et barre", 100, 100, {}, false},
      {"pas impair de 57", 57, 57, {}, false},
      {"pas de 190, recouvrement de 30 lignes", 190, 190, {}, false},
      {"pas de 96, quatre rangées de table exactement", 96, 96, {}, false},
      {"pas de 72, trois rangées de table", 72, 72, {}, false},
      {"bruit d'anticrénelage sur les lignes déjà vues", 100, 100, {}, true},
      {"sans entête, pied ni barre", 100, 100, {false, false}, false},
      {"barre sans entête ni pied", 83, 83, {false, true}, false},
  };
  const Image page = page_longue(20, 18, 15);
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const auto liste = positions(page, c.pas);
    std::vector<Image> prises;
    for (std::size_t i = 0; i < liste.size(); ++i) {
      prises.push_back(prise(page, c.fenetre, liste[i]));
      if (c.bruit && i > 0)
        bruiter(prises.back(), c.fenetre.haut_vue(), VUE - (liste[i] - liste[i - 1]), static_cast<std::uint32_t>(i));
    }
    const Resultat r = assembler(prises, c.pas_annonce);
    EXPECT_EQ(r.constat.arret, Lien::Decale);
    EXPECT_EQ(r.constat.prises_retenues, prises.size());
    EXPECT_EQ(r.constat.barre, c.fenetre.barre ? BARRE : 0);
    if (c.fenetre.entete_et_pied) {
      EXPECT_GE(r.constat.entete, ENTETE);
      EXPECT_GE(r.constat.pied, PIED);
    }
    EXPECT_EQ(difference(r.image, attendue(page, c.fenetre, page.hauteur)), "");
  }
}

// Where the pixels cannot tell the offset, stitching stops and the result is
// the page down to the last grab it could place: no row twice, none missing.
TEST(Assemblage, SArreteSurCeQuiEstSurSansDupliquer) {
  struct Cas {
    const char* nom;
    int pas;
    std::optional<int> pas_annonce;
    Lien arret;
    std::size_t retenues;  // grabs placed before the stop, when the case fixes it
    bool table = true;
  };
  const Cas cas[] = {
      // The table fills the overlap: offsets 24 rows apart fit as well.
      {"table répétée sans pas annoncé", 100, std::nullopt, Lien::Ambigu, 0},
      // 96 is four table rows: the page looks unmoved but the thumb moved.
      {"rangées entières sans pas annoncé", 96, std::nullopt, Lien::Ambigu, 0},
      // Without overlap the table still fits a whole number of rows further up.
      {"table sans recouvrement", VUE, VUE, Lien::Ambigu, 0},
      {"aucun recouvrement", VUE, VUE, Lien::Introuvable, 1, false},
      {"trop loin", VUE + 40, VUE + 40, Lien::Introuvable, 1, false},
  };
  const Image page_table = page_longue(8, 18, 4);
  const Image page_texte = page_longue(40, 0, 4);
  const Fenetre f;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Image& page = c.table ? page_table : page_texte;
    const auto liste = positions(page, c.pas);
    std::vector<Image> prises;
    for (int position : liste) prises.push_back(prise(page, f, position));
    const Resultat r = assembler(prises, c.pas_annonce);
    EXPECT_EQ(r.constat.arret, c.arret);
    EXPECT_FALSE(message_arret(r.constat.arret).empty());
    ASSERT_GE(r.constat.prises_retenues, 1u);
    ASSERT_LT(r.constat.prises_retenues, prises.size());
    if (c.retenues > 0) {
      EXPECT_EQ(r.constat.prises_retenues, c.retenues);
    }
    const int derniere = liste[r.constat.prises_retenues - 1];
    if (r.constat.prises_retenues == 1) {
      EXPECT_EQ(difference(r.image, prises[0]), "");
    } else {
      EXPECT_EQ(difference(r.image, attendue(page, f, derniere + VUE)), "");
    }
  }
}

// The user scrolls: no distance is known, steps vary, the page may go back up
// on content that does not repeat. Each grab is placed by the smallest offset
// that fits, which is the true one as long as the page moves less than one
// repeat of its content between grabs; a move up brings nothing and the next
// grab down fits again.
TEST(Assemblage, DefilementManuelRendLaPageExacte) {
  struct Cas {
    const char* nom;
    bool table;
    std::vector<int> mouvements;  // from one grab to the next, negative upwards
    int puis;                     // then down to the end by this much
    bool bruit = false;
  };
  const Cas cas[] = {
      {"pas variés", false, {40, 130, 17, 190, 75}, 60},
      {"pas plus petits qu'une rangée de table", true, {}, 13},
      {"une rangée de table exactement", true, {30, 30, 30, 30, 30, 24, 24, 24}, 24},
      {"remontée puis reprise", false, {100, -60, 110, 80, -150, 40, 200}, 60},
      {"remontée avant la table", true, {100, -60, 150, 80, -150, 40}, 20},
      {"bruit d'anticrénelage", false, {90, 70, -30, 110}, 60, true},
  };
  const Image page_table = page_longue(20, 18, 15);
  const Image page_texte = page_longue(40, 0, 15);
  const Fenetre f;
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.nom);
    const Image& page = c.table ? page_table : page_texte;
    const int fin = page.hauteur - VUE;
    std::vector<int> liste{0};
    for (int m : c.mouvements) liste.push_back(std::clamp(liste.back() + m, 0, fin));
    while (liste.back() < fin) liste.push_back(std::min(liste.back() + c.puis, fin));
    std::vector<Image> prises;
    int vu = VUE;  // page rows seen so far
    for (std::size_t i = 0; i < liste.size(); ++i) {
      prises.push_back(prise(page, f, liste[i]));
      if (c.bruit && i > 0)
        bruiter(prises.back(), f.haut_vue(), std::min(VUE, vu - liste[i]), static_cast<std::uint32_t>(i));
      vu = std::max(vu, liste[i] + VUE);
    }
    Suivi suivi(Guide::manuel());
    int plus_bas = 0;
    for (std::size_t i = 0; i < prises.size(); ++i) {
      SCOPED_TRACE(i);
      ASSERT_TRUE(suivi.ajouter(prises[i]));
      if (i == 0) continue;
      const bool remonte = liste[i] < plus_bas;
      EXPECT_EQ(suivi.dernier()->lien, remonte ? Lien::Remonte : Lien::Decale);
      if (!remonte) {
        EXPECT_EQ(suivi.dernier()->decalage, liste[i] - plus_bas);
      }
      plus_bas = std::max(plus_bas, liste[i]);
    }
    const Image image = composer([&](std::size_t i) {
      // Grabs are numbered as placed: those that went up were not.
      std::size_t placee = 0;
      int bas = -1;
      for (std::size_t k = 0; k < liste.size(); ++k) {
        if (liste[k] <= bas) continue;
        bas = liste[k];
        if (placee++ == i) return prises[k];
      }
      return Image{};
    }, suivi.constat());
    EXPECT_EQ(difference(image, attendue(page, f, page.hauteur)), "");
  }
}

TEST(Assemblage, UnePriseDecaleeDeCoteOuRedimensionneeArrete) {
  const Image page = page_longue(20, 0, 0);
  const Fenetre f;
  const Image premiere = prise(page, f, 0);
  Image de_cote = prise(page, f, 80);
  for (int y = 0; y < de_cote.hauteur; ++y)
    std::rotate(de_cote.octets.begin() + y * de_cote.largeur * 3,
                de_cote.octets.begin() + y * de_cote.largeur * 3 + 3 * 3,
                de_cote.octets.begin() + (y + 1) * de_cote.largeur * 3);
  EXPECT_EQ(comparer(premiere, de_cote, 80).lien, Lien::Introuvable);

  const Image petite = vierge(premiere.largeur, premiere.hauteur - 1, {250, 250, 250});
  const Resultat r = assembler({premiere, petite}, 80);
  EXPECT_EQ(r.constat.arret, Lien::Incompatible);
  EXPECT_EQ(difference(r.image, premiere), "");
}

TEST(Assemblage, PriseIdentiqueNApporteRien) {
  const Image page = page_longue(20, 0, 10);
  const Fenetre f;
  const Image premiere = prise(page, f, 0);
  EXPECT_EQ(comparer(premiere, premiere).lien, Lien::Identique);
  const Resultat r = assembler({premiere, premiere, premiere});
  EXPECT_EQ(r.constat.arret, Lien::Decale);
  EXPECT_EQ(r.constat.decalages, (std::vector<int>{0, 0}));
  EXPECT_EQ(difference(r.image, premiere), "");
}

// A session resumes from what it stored: the same result as in one go.
TEST(Assemblage, UnSuiviRepris) {
  const Image page = page_longue(20, 6, 15);
  const Fenetre f;
  const auto liste = positions(page, 110);
  Suivi suivi(110);
  std::vector<Image> prises;
  for (int position : liste) {
    prises.push_back(prise(page, f, position));
    const Suivi::Etat etat = suivi.etat();
    Suivi repris = Suivi::reprendre(etat, etat.constat.prises_retenues ? suivi.reference() : Image{});
    ASSERT_TRUE(repris.ajouter(prises.back()));
    suivi = std::move(repris);
  }
  const Image image = composer([&](std::size_t i) { return prises[i]; }, suivi.constat());
  EXPECT_EQ(difference(image, attendue(page, f, page.hauteur)), "");
}

}  // namespace
}  // namespace quillax::assemblage
