#include "services/preparation_ocr.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

namespace quillax::ocr {

namespace {

constexpr int TUILE = 32;
// Text stands on a flat background: in a tile of text most pixels are within
// this of the background's or the ink's level. A photograph or a gradient is not.
constexpr int ECART_FOND = 3;
constexpr double PART_FOND_MIN = 0.55;
// A piece of ink this many times higher or wider than the glyphs, hollow or
// long and thin, is a frame or a rule.
constexpr double RAPPORT_CADRE = 4.0;
constexpr double REMPLISSAGE_CADRE = 0.15;
constexpr int ALLONGEMENT_FILET = 15;
// Tiles on each side whose flat levels vote for a tile's polarity: wider than
// the stroke of a large bold glyph, narrower than a dark window.
constexpr int VOISINAGE = 2;

struct Tuile {
  int x0, y0, x1, y1;
};

template <typename Fonction>
void pour_chaque_tuile(const Image& gris, Fonction&& fonction) {
  for (int y = 0; y < gris.hauteur; y += TUILE)
    for (int x = 0; x < gris.largeur; x += TUILE)
      fonction(Tuile{x, y, std::min(x + TUILE, gris.largeur), std::min(y + TUILE, gris.hauteur)});
}

struct Fond {
  int niveau;  // the tile's median grey level: its background where text covers less than half
  bool uni;    // whether the tile is flat, as text and its background are
};

Fond fond(const Image& gris, const Tuile& t) {
  std::array<int, 256> histogramme{};
  for (int y = t.y0; y < t.y1; ++y)
    for (int x = t.x0; x < t.x1; ++x) ++histogramme[gris.octets[static_cast<std::size_t>(y) * gris.largeur + x]];
  const int total = (t.x1 - t.x0) * (t.y1 - t.y0);
  int niveau = 255;
  for (int n = 0, cumul = 0; n < 256; ++n)
    if ((cumul += histogramme[n]) > total / 2) {
      niveau = n;
      break;
    }
  // Text is two flat levels, its background and its ink (large bold glyphs
  // may cover more than half a tile); the rest is the glyphs' smoothed edges.
  const auto autour = [&histogramme](int centre) {
    int n = 0;
    for (int k = std::max(0, centre - ECART_FOND); k <= std::min(255, centre + ECART_FOND); ++k) n += histogramme[k];
    return n;
  };
  int premier = 0;
  for (int n = 1; n < 256; ++n)
    if (autour(n) > autour(premier)) premier = n;
  int second = -1;
  for (int n = 0; n < 256; ++n)
    if (std::abs(n - premier) > 2 * ECART_FOND && (second < 0 || autour(n) > autour(second))) second = n;
  const int deux_niveaux = autour(premier) + (second >= 0 ? autour(second) : 0);
  return {niveau, deux_niveaux >= PART_FOND_MIN * total};
}

// Union-find over pixel labels.
int racine(std::vector<int>& parent, int i) {
  while (parent[i] != i) i = parent[i] = parent[parent[i]];
  return i;
}

}  // namespace

Image en_gris(const Image& image) {
  Image gris{image.largeur, image.hauteur, 1, {}};
  gris.octets.resize(static_cast<std::size_t>(image.largeur) * image.hauteur);
  const int couleurs = image.canaux == 2 || image.canaux == 4 ? image.canaux - 1 : image.canaux;
  const bool alpha = couleurs != image.canaux;
  for (std::size_t i = 0, p = 0; i < gris.octets.size(); ++i, p += image.canaux) {
    const std::uint8_t* px = &image.octets[p];
    int niveau = couleurs >= 3 ? (px[0] * 299 + px[1] * 587 + px[2] * 114 + 500) / 1000 : px[0];
    if (alpha) niveau = (niveau * px[couleurs] + 255 * (255 - px[couleurs]) + 127) / 255;
    gris.octets[i] = static_cast<std::uint8_t>(niveau);
  }
  return gris;
}

void redresser_polarite(Image& gris) {
  const int colonnes = (gris.largeur + TUILE - 1) / TUILE, rangees = (gris.hauteur + TUILE - 1) / TUILE;
  std::vector<Fond> fonds;
  fonds.reserve(static_cast<std::size_t>(colonnes) * rangees);
  pour_chaque_tuile(gris, [&](const Tuile& t) { fonds.push_back(fond(gris, t)); });
  // The polarity of a tile is that of most flat tiles around it: a tile inside
  // the stroke of a large bold glyph is as flat as a background.
  const auto sombre = [&](int c, int r) {
    int sombres = 0, clairs = 0;
    for (int dr = -VOISINAGE; dr <= VOISINAGE; ++dr)
      for (int dc = -VOISINAGE; dc <= VOISINAGE; ++dc) {
        const int cc = c + dc, rr = r + dr;
        if (cc < 0 || rr < 0 || cc >= colonnes || rr >= rangees) continue;
        const Fond& f = fonds[static_cast<std::size_t>(rr) * colonnes + cc];
        if (f.uni) ++(f.niveau < 128 ? sombres : clairs);
      }
    return sombres > clairs;
  };
  pour_chaque_tuile(gris, [&](const Tuile& t) {
    const int c = t.x0 / TUILE, r = t.y0 / TUILE;
    const bool uni = fonds[static_cast<std::size_t>(r) * colonnes + c].uni;
    const bool inverser = uni && sombre(c, r);
    if (uni && !inverser) return;
    for (int y = t.y0; y < t.y1; ++y)
      for (int x = t.x0; x < t.x1; ++x) {
        auto& niveau = gris.octets[static_cast<std::size_t>(y) * gris.largeur + x];
        niveau = static_cast<std::uint8_t>(inverser ? 255 - niveau : 255);
      }
  });
}

Pieces pieces(const Image& gris, int seuil) {
  const int l = gris.largeur, h = gris.hauteur;
  const std::size_t n = static_cast<std::size_t>(l) * h;
  // One array throughout, four bytes a pixel: first each ink pixel's parent,
  // never a later pixel, so that a piece's root is its first pixel; then each
  // pixel's piece.
  Pieces resultat{std::vector<int>(n, -1), {}};
  std::vector<int>& parent = resultat.piece;
  const auto encre = [&gris, seuil](std::size_t i) { return gris.octets[i] < seuil; };
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < l; ++x) {
      const int i = y * l + x;
      if (!encre(i)) continue;
      parent[i] = i;
      const int voisins[] = {x > 0 ? i - 1 : -1, y > 0 ? i - l : -1, y > 0 && x > 0 ? i - l - 1 : -1,
                             y > 0 && x + 1 < l ? i - l + 1 : -1};
      for (const int v : voisins)
        if (v >= 0 && encre(v)) {
          const int a = racine(parent, i), b = racine(parent, v);
          if (a != b) parent[std::max(a, b)] = std::min(a, b);
        }
    }
  // In pixel order each pixel's parent, an earlier pixel of its piece, already
  // holds the piece's number; a root, the first pixel of its piece, numbers it.
  for (int i = 0; i < static_cast<int>(n); ++i) {
    if (parent[i] < 0) continue;
    if (parent[i] == i) {
      parent[i] = static_cast<int>(resultat.boites.size());
      resultat.boites.emplace_back();
    } else {
      parent[i] = parent[parent[i]];
    }
    const int numero = parent[i];
    Boite& b = resultat.boites[numero];
    const int x = i % l, y = i / l;
    b.y0 = std::min(b.y0, y), b.y1 = std::max(b.y1, y), b.x0 = std::min(b.x0, x), b.x1 = std::max(b.x1, x);
    ++b.pixels;
  }
  return resultat;
}

namespace {

// Glyph-like pieces only: not specks, not rules nor frames.
double mediane_hauteurs(const std::vector<Boite>& boites) {
  std::vector<int> hauteurs;
  for (const Boite& b : boites) {
    const int hb = b.hauteur(), lb = b.largeur();
    if (hb >= 3 && hb <= 200 && lb <= 3 * hb && hb <= 6 * lb) hauteurs.push_back(hb);
  }
  if (hauteurs.empty()) return 0;
  std::nth_element(hauteurs.begin(), hauteurs.begin() + hauteurs.size() / 2, hauteurs.end());
  return hauteurs[hauteurs.size() / 2];
}

// A frame drawn round text, or a long rule: far larger than the glyphs and
// either hollow or thin. The sparse-text layout takes a frame for a picture
// and reads nothing inside it.
bool cadre_ou_filet(const Boite& b, double glyphe) {
  const int hb = b.hauteur(), lb = b.largeur();
  if (std::max(hb, lb) <= RAPPORT_CADRE * glyphe) return false;
  const double remplissage = static_cast<double>(b.pixels) / (static_cast<double>(hb) * lb);
  return remplissage < REMPLISSAGE_CADRE || lb > ALLONGEMENT_FILET * hb || hb > ALLONGEMENT_FILET * lb;
}

}  // namespace

double hauteur_glyphes(const Image& gris) { return mediane_hauteurs(pieces(gris).boites); }

double effacer_cadres(Image& gris) {
  const Pieces p = pieces(gris);
  const double glyphe = mediane_hauteurs(p.boites);
  if (glyphe <= 0) return 0;
  std::vector<bool> effacer(p.boites.size());
  for (std::size_t k = 0; k < p.boites.size(); ++k) effacer[k] = cadre_ou_filet(p.boites[k], glyphe);
  for (std::size_t i = 0; i < p.piece.size(); ++i)
    if (p.piece[i] >= 0 && effacer[p.piece[i]]) gris.octets[i] = 255;
  return glyphe;
}

Image agrandir(const Image& gris, double facteur) {
  const int l = std::max(1, static_cast<int>(std::lround(gris.largeur * facteur)));
  const int h = std::max(1, static_cast<int>(std::lround(gris.hauteur * facteur)));
  Image grand{l, h, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(l) * h)};
  const double pas_x = static_cast<double>(gris.largeur) / l, pas_y = static_cast<double>(gris.hauteur) / h;
  std::vector<int> x0(l);
  std::vector<int> fx(l);
  for (int x = 0; x < l; ++x) {
    const double sx = std::clamp((x + 0.5) * pas_x - 0.5, 0.0, gris.largeur - 1.0);
    x0[x] = std::min(static_cast<int>(sx), gris.largeur - 2 < 0 ? 0 : gris.largeur - 2);
    fx[x] = static_cast<int>((sx - x0[x]) * 256);
  }
  const int dx = gris.largeur > 1 ? 1 : 0;
  for (int y = 0; y < h; ++y) {
    const double sy = std::clamp((y + 0.5) * pas_y - 0.5, 0.0, gris.hauteur - 1.0);
    const int y0 = std::min(static_cast<int>(sy), gris.hauteur - 2 < 0 ? 0 : gris.hauteur - 2);
    const int fy = static_cast<int>((sy - y0) * 256);
    const int dy = gris.hauteur > 1 ? gris.largeur : 0;
    const std::uint8_t* ligne = &gris.octets[static_cast<std::size_t>(y0) * gris.largeur];
    std::uint8_t* sortie = &grand.octets[static_cast<std::size_t>(y) * l];
    for (int x = 0; x < l; ++x) {
      const std::uint8_t* p = ligne + x0[x];
      const int haut = p[0] * (256 - fx[x]) + p[dx] * fx[x];
      const int bas = p[dy] * (256 - fx[x]) + p[dy + dx] * fx[x];
      sortie[x] = static_cast<std::uint8_t>((haut * (256 - fy) + bas * fy + (1 << 15)) >> 16);
    }
  }
  return grand;
}

Image reduire(const Image& gris, double facteur) {
  const int l = std::max(1, static_cast<int>(std::lround(gris.largeur * facteur)));
  const int h = std::max(1, static_cast<int>(std::lround(gris.hauteur * facteur)));
  Image petit{l, h, 1, std::vector<std::uint8_t>(static_cast<std::size_t>(l) * h)};
  // Each pixel is the mean of the source pixels it covers, so that thin strokes stay.
  for (int y = 0; y < h; ++y) {
    const int y0 = static_cast<int>(static_cast<long long>(y) * gris.hauteur / h);
    const int y1 = std::max(y0 + 1, static_cast<int>(static_cast<long long>(y + 1) * gris.hauteur / h));
    for (int x = 0; x < l; ++x) {
      const int x0 = static_cast<int>(static_cast<long long>(x) * gris.largeur / l);
      const int x1 = std::max(x0 + 1, static_cast<int>(static_cast<long long>(x + 1) * gris.largeur / l));
      long somme = 0;
      for (int sy = y0; sy < y1; ++sy)
        for (int sx = x0; sx < x1; ++sx) somme += gris.octets[static_cast<std::size_t>(sy) * gris.largeur + sx];
      const long n = static_cast<long>(y1 - y0) * (x1 - x0);
      petit.octets[static_cast<std::size_t>(y) * l + x] = static_cast<std::uint8_t>((somme + n / 2) / n);
    }
  }
  return petit;
}

PagePreparee preparer(Image gris) {
  PagePreparee page{std::move(gris), 1.0};
  redresser_polarite(page.gris);
  const double hauteur = effacer_cadres(page.gris);
  if (hauteur <= 0) return page;
  const double budget = std::sqrt(static_cast<double>(PIXELS_PREPARES_MAX) /
                                  (static_cast<double>(page.gris.largeur) * page.gris.hauteur));
  const double voulu = HAUTEUR_GLYPHES_VISEE / hauteur;
  if (voulu < REDUCTION_SEUIL) {
    // Glyphs far above the height Tesseract was trained on are read no better, or not at all.
    page.facteur = std::max(voulu / REDUCTION_SEUIL, REDUCTION_MIN);
    page.gris = reduire(page.gris, page.facteur);
    return page;
  }
  page.facteur = std::clamp(std::min(voulu, budget), 1.0, AGRANDISSEMENT_MAX);
  if (page.facteur > 1.05) page.gris = agrandir(page.gris, page.facteur);
  else page.facteur = 1.0;
  return page;
}

}  // namespace quillax::ocr
