#include "services/lignes_ocr.hpp"

#include <algorithm>
#include <array>
#include <cstdint>
#include <utility>

#include "services/preparation_ocr.hpp"

namespace quillax::ocr {

namespace {

// Pieces at least this high carry a line; smaller ones (dots, accents,
// hyphens) join the line they touch, or are specks.
constexpr int HAUTEUR_CORPS_MIN = 5;
// Beyond this height in the screen's pixels a piece is no glyph but a
// picture's remnant: the preparation brings the largest text down to well
// below it. A page scaled up for its small text scales its large text too, and
// the limit with it: a huge word above a row of small pieces stays a word.
constexpr int HAUTEUR_CORPS_MAX = 200;
constexpr int ALLONGEMENT_MAX = 12;
// A glyph continues a line when the gap is at most this many times the
// line's height: a word space is about a quarter of it.
constexpr double ECART_MOT = 1.5;
// Two glyphs of one line share at least half the height of the smaller one,
// and are within this ratio of heights (a capital beside small text is not).
constexpr double RECOUVREMENT_MIN = 0.5;
constexpr double RAPPORT_HAUTEURS_MAX = 2.5;
// An accent or a dot stands at most this share of the line's height away.
constexpr double DISTANCE_MARQUE = 0.5;
// A dash is at most this many line heights long; a line, with its accents,
// at most this many of its highest glyph high.
constexpr double LONGUEUR_TIRET = 1.5;
constexpr double HAUTEUR_LIGNE_MAX = 1.5;
// A lone piece this many times higher than the median line is no text.
constexpr double RAPPORT_PIECE_SEULE = 3.0;
// Lines of one block are at most this many line heights apart (a paragraph's
// break included); stretches of one row, this many.
constexpr double ECART_LIGNES = 3.0;
constexpr double ECART_COLONNES = 2.0;
// Small glyphs are faint: their strokes, smoothed, barely reach the dark
// half. Anything clearly darker than the paper is ink here, the paper being
// made white first.
constexpr int SEUIL_ENCRE = 224;
// The paper's level is the lightest median of the tiles around: a tile inside
// the stroke of a large bold glyph has a dark median.
constexpr int TUILE_PAPIER = 32;
constexpr int VOISINAGE_PAPIER = 1;

struct Ligne {
  Boite boite;
  Boite dernier;      // its last glyph, whose band the next one must share
  int corps_max = 0;  // its highest glyph
  int glyphes = 1;
  int fin = 0;  // right edge of its last piece
};

int recouvrement(int a0, int a1, int b0, int b1) { return std::min(a1, b1) - std::max(a0, b0) + 1; }

void etendre(Boite& a, const Boite& b) {
  a.x0 = std::min(a.x0, b.x0), a.x1 = std::max(a.x1, b.x1);
  a.y0 = std::min(a.y0, b.y0), a.y1 = std::max(a.y1, b.y1);
  a.pixels += b.pixels;
}

// hauteur_max: HAUTEUR_CORPS_MAX in the page's pixels.
bool corps(const Boite& b, int hauteur_max) {
  const int h = b.hauteur();
  return h >= HAUTEUR_CORPS_MIN && h <= hauteur_max && b.largeur() <= ALLONGEMENT_MAX * h;
}

// How well a glyph continues the line: the height it shares with the line's
// last glyph, or 0 when it does not continue it.
int accord_glyphe(const Ligne& l, const Boite& g) {
  const int hl = l.dernier.hauteur(), hg = g.hauteur();
  if (g.x0 - l.fin > ECART_MOT * std::max(hl, hg)) return 0;
  if (hg > RAPPORT_HAUTEURS_MAX * hl || hl > RAPPORT_HAUTEURS_MAX * hg) return 0;
  const int commun = recouvrement(l.dernier.y0, l.dernier.y1, g.y0, g.y1);
  if (commun < RECOUVREMENT_MIN * std::min(hl, hg)) return 0;
  // Glyphs of two lines may overlap one after another, and a line so grown
  // would climb down a page: it stays about one glyph high.
  const int haut = std::min(l.boite.y0, g.y0), bas = std::max(l.boite.y1, g.y1);
  return bas - haut + 1 <= HAUTEUR_LIGNE_MAX * std::max(l.corps_max, hg) ? commun : 0;
}

// Whether an accent, a dot or a hyphen belongs to the line: far smaller than
// its last glyph, no farther from that glyph's band than its own height,
// within a word space of the line's end (or of its start, before it), and no
// longer than a dash; a rule under text, or a caption under an icon, is no
// part of it.
bool accord_marque(const Ligne& l, const Boite& m) {
  const int hl = l.dernier.hauteur(), hm = m.hauteur();
  if (hm >= HAUTEUR_CORPS_MIN && RAPPORT_HAUTEURS_MAX * hm > hl) return false;
  if (m.largeur() > LONGUEUR_TIRET * hl) return false;
  const int ecart = std::max({0, m.x0 - l.fin, l.boite.x0 - m.x1});
  const int distance = std::max({0, l.dernier.y0 - m.y1, m.y0 - l.dernier.y1});
  if (ecart > ECART_MOT * hl || distance > std::min(DISTANCE_MARQUE * hl, std::max(2.0, 1.0 * hm))) return false;
  const int haut = std::min(l.boite.y0, m.y0), bas = std::max(l.boite.y1, m.y1);
  return bas - haut + 1 <= HAUTEUR_LIGNE_MAX * l.corps_max;
}

void ajouter_glyphe(Ligne& l, const Boite& g) {
  etendre(l.boite, g);
  l.dernier = g;
  l.corps_max = std::max(l.corps_max, g.hauteur());
  ++l.glyphes;
  l.fin = std::max(l.fin, g.x1);
}

void ajouter_marque(Ligne& l, const Boite& m) {
  etendre(l.boite, m);
  l.fin = std::max(l.fin, m.x1);
}

// Pieces taken left to right: a glyph continues the line it fits best or
// starts one; a mark joins a line. Marks met before their line's first glyph
// (a leading hyphen) and lone glyphs far smaller than a line beside them (the
// dot of a large "i") join it at the end.
std::vector<Ligne> lignes(std::vector<Boite> morceaux, int hauteur_max) {
  std::sort(morceaux.begin(), morceaux.end(), [](const Boite& a, const Boite& b) { return a.x0 < b.x0; });
  std::vector<Ligne> fermees, ouvertes;
  std::vector<Boite> en_attente;
  for (const Boite& p : morceaux) {
    // A line whose end is far behind this piece cannot take any later one.
    std::erase_if(ouvertes, [&](const Ligne& l) {
      const bool loin = p.x0 - l.fin > ECART_MOT * hauteur_max;
      if (loin) fermees.push_back(l);
      return loin;
    });
    const bool glyphe = corps(p, hauteur_max);
    Ligne* meilleure = nullptr;
    int meilleur = 0;
    for (Ligne& l : ouvertes)
      if (const int accord = glyphe ? accord_glyphe(l, p) : 0; accord > meilleur) {
        meilleure = &l;
        meilleur = accord;
      }
    if (meilleure) {
      ajouter_glyphe(*meilleure, p);
      continue;
    }
    if (glyphe) {
      ouvertes.push_back({p, p, p.hauteur(), 1, p.x1});
      continue;
    }
    const auto l = std::find_if(ouvertes.begin(), ouvertes.end(), [&](const Ligne& l) { return accord_marque(l, p); });
    if (l != ouvertes.end())
      ajouter_marque(*l, p);
    else
      en_attente.push_back(p);
  }
  fermees.insert(fermees.end(), ouvertes.begin(), ouvertes.end());
  std::vector<Ligne> resultat;
  for (const Ligne& l : fermees)
    if (l.glyphes > 1)
      resultat.push_back(l);
    else
      en_attente.push_back(l.boite);
  for (const Boite& m : en_attente) {
    const auto l = std::find_if(resultat.begin(), resultat.end(), [&](const Ligne& l) { return accord_marque(l, m); });
    if (l != resultat.end())
      ajouter_marque(*l, m);
    else if (corps(m, hauteur_max))
      resultat.push_back({m, m, m.hauteur(), 1, m.x1});
  }
  return resultat;
}

// Whether two stretches are of one block: lines one under the other, or
// stretches of one row a few spaces apart (a terminal's columns).
bool voisins(const Segment& a, const Segment& b) {
  // The smaller height: an icon beside text must not pull in what is around it.
  const int h = std::min(a.hauteur, b.hauteur);
  const int commun_x = recouvrement(a.x, a.x + a.largeur - 1, b.x, b.x + b.largeur - 1);
  const int commun_y = recouvrement(a.y, a.y + a.hauteur - 1, b.y, b.y + b.hauteur - 1);
  if (commun_x > 0) return -commun_y <= ECART_LIGNES * h;
  return commun_y >= RECOUVREMENT_MIN * h && -commun_x <= ECART_COLONNES * h;
}

// The stretches grouped in blocks, in the order of their tops (then of their left edges).
std::vector<std::vector<Segment>> blocs(std::vector<Segment> segments) {
  std::vector<int> parent(segments.size());
  for (std::size_t i = 0; i < parent.size(); ++i) parent[i] = static_cast<int>(i);
  const auto racine = [&parent](int i) {
    while (parent[i] != i) i = parent[i] = parent[parent[i]];
    return i;
  };
  for (std::size_t i = 0; i < segments.size(); ++i)
    for (std::size_t j = i + 1; j < segments.size(); ++j)
      if (voisins(segments[i], segments[j])) parent[std::max(racine(i), racine(j))] = std::min(racine(i), racine(j));
  std::vector<std::vector<Segment>> groupes;
  std::vector<int> numero(segments.size(), -1);
  for (std::size_t i = 0; i < segments.size(); ++i) {
    const int r = racine(static_cast<int>(i));
    if (numero[r] < 0) {
      numero[r] = static_cast<int>(groupes.size());
      groupes.emplace_back();
    }
    groupes[numero[r]].push_back(segments[i]);
  }
  const auto coin = [](const std::vector<Segment>& bloc) {
    int y = bloc.front().y, x = bloc.front().x;
    for (const Segment& s : bloc) y = std::min(y, s.y), x = std::min(x, s.x);
    return std::pair{y, x};
  };
  std::sort(groupes.begin(), groupes.end(), [&](const auto& a, const auto& b) { return coin(a) < coin(b); });
  return groupes;
}

// Numbers the block's rows from the given one, and puts them in reading
// order; the number after its last row. A row: stretches whose middle lies
// within the height of the row's first one.
int ranger(std::vector<Segment>& bloc, int premiere) {
  std::sort(bloc.begin(), bloc.end(),
            [](const Segment& a, const Segment& b) { return 2 * a.y + a.hauteur < 2 * b.y + b.hauteur; });
  int rangee = premiere - 1, bas = -1;
  for (Segment& s : bloc) {
    if (2 * s.y + s.hauteur > 2 * bas) {
      ++rangee;
      bas = s.y + s.hauteur;
    }
    s.rangee = rangee;
  }
  std::stable_sort(bloc.begin(), bloc.end(), [](const Segment& a, const Segment& b) {
    return a.rangee != b.rangee ? a.rangee < b.rangee : a.x < b.x;
  });
  return rangee + 1;
}

// The grey picture with each tile's levels raised so that its paper is white:
// text on grey paper is found as on white.
Image papier_blanc(const Image& gris) {
  const int colonnes = (gris.largeur + TUILE_PAPIER - 1) / TUILE_PAPIER;
  const int rangees = (gris.hauteur + TUILE_PAPIER - 1) / TUILE_PAPIER;
  std::vector<int> medianes(static_cast<std::size_t>(colonnes) * rangees);
  for (int r = 0; r < rangees; ++r)
    for (int c = 0; c < colonnes; ++c) {
      std::array<int, 256> histogramme{};
      const int x1 = std::min(gris.largeur, (c + 1) * TUILE_PAPIER),
                y1 = std::min(gris.hauteur, (r + 1) * TUILE_PAPIER);
      for (int y = r * TUILE_PAPIER; y < y1; ++y)
        for (int x = c * TUILE_PAPIER; x < x1; ++x)
          ++histogramme[gris.octets[static_cast<std::size_t>(y) * gris.largeur + x]];
      const int moitie = (x1 - c * TUILE_PAPIER) * (y1 - r * TUILE_PAPIER) / 2;
      int niveau = 0;
      for (int cumul = 0; niveau < 255 && (cumul += histogramme[niveau]) <= moitie;) ++niveau;
      medianes[static_cast<std::size_t>(r) * colonnes + c] = niveau;
    }
  Image blanc = gris;
  for (int r = 0; r < rangees; ++r)
    for (int c = 0; c < colonnes; ++c) {
      int papier = 0;
      for (int rr = std::max(0, r - VOISINAGE_PAPIER); rr <= std::min(rangees - 1, r + VOISINAGE_PAPIER); ++rr)
        for (int cc = std::max(0, c - VOISINAGE_PAPIER); cc <= std::min(colonnes - 1, c + VOISINAGE_PAPIER); ++cc)
          papier = std::max(papier, medianes[static_cast<std::size_t>(rr) * colonnes + cc]);
      const int hausse = 255 - papier;
      if (hausse == 0) continue;
      const int x1 = std::min(gris.largeur, (c + 1) * TUILE_PAPIER),
                y1 = std::min(gris.hauteur, (r + 1) * TUILE_PAPIER);
      for (int y = r * TUILE_PAPIER; y < y1; ++y)
        for (int x = c * TUILE_PAPIER; x < x1; ++x) {
          auto& niveau = blanc.octets[static_cast<std::size_t>(y) * gris.largeur + x];
          niveau = static_cast<std::uint8_t>(std::min(255, niveau + hausse));
        }
    }
  return blanc;
}

}  // namespace

std::vector<Segment> segments_de_texte(const Image& gris, double facteur) {
  const int hauteur_max = static_cast<int>(HAUTEUR_CORPS_MAX * std::max(1.0, facteur));
  const std::vector<Ligne> trouvees = lignes(pieces(papier_blanc(gris), SEUIL_ENCRE).boites, hauteur_max);
  // A lone piece far larger than the text around is a picture's remnant.
  std::vector<int> hauteurs;
  for (const Ligne& l : trouvees) hauteurs.push_back(l.corps_max);
  std::nth_element(hauteurs.begin(), hauteurs.begin() + hauteurs.size() / 2, hauteurs.end());
  const int mediane = hauteurs.empty() ? 0 : hauteurs[hauteurs.size() / 2];

  std::vector<Segment> segments;
  segments.reserve(trouvees.size());
  for (const Ligne& l : trouvees)
    if (l.glyphes > 1 || l.corps_max <= RAPPORT_PIECE_SEULE * mediane)
      segments.push_back({l.boite.x0, l.boite.y0, l.boite.largeur(), l.boite.hauteur(), 0});
  // Blocks first (a window's text, a column), top to bottom; then the rows
  // of each block, each left to right.
  std::vector<Segment> ordonnes;
  ordonnes.reserve(segments.size());
  int rangee = 0;
  for (std::vector<Segment>& bloc : blocs(std::move(segments))) {
    rangee = ranger(bloc, rangee);
    ordonnes.insert(ordonnes.end(), bloc.begin(), bloc.end());
  }
  return ordonnes;
}

}  // namespace quillax::ocr
