#include "services/assemblage.hpp"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string_view>
#include <utility>

namespace quillax::assemblage {

namespace {

// The widest scroll bar looked for at the right, before it is told from the page.
constexpr int BANDE_MAX = 48;
// An overlap proves an offset only when it holds this many rows with content
// (rows of one colour fit anywhere).
constexpr int LIGNES_PROBANTES = 8;
// A row has content when its lightness spans at least this much.
constexpr int ECART_PROBANT = 48;
// Tolerant comparison: a pixel differs beyond noise past this on one channel;
// a row still matches with at most 1 % of such pixels and this mean difference.
constexpr int ECART_PIXEL = 64;
constexpr int ECART_MOYEN_MAX = 6;
// Block means of a row (sum of the three channels), compared first to discard
// most offsets cheaply.
constexpr int BLOCS = 32;
constexpr int ECART_BLOC_MAX = 12;

struct Vue {
  const Image& image;
  int pas_ligne() const { return image.largeur * image.canaux; }
  const std::uint8_t* ligne(int y) const { return image.octets.data() + static_cast<std::size_t>(y) * pas_ligne(); }
};

std::uint64_t empreinte(const std::uint8_t* octets, std::size_t taille) {
  return std::hash<std::string_view>{}(std::string_view(reinterpret_cast<const char*>(octets), taille));
}

bool probante(const Vue& v, int y, int largeur) {
  const std::uint8_t* p = v.ligne(y);
  int bas = 1000;
  int haut = -1;
  for (int x = 0; x < largeur; ++x, p += v.image.canaux) {
    const int clarte = p[0] + p[1] + p[2];
    bas = std::min(bas, clarte);
    haut = std::max(haut, clarte);
  }
  return (haut - bas) >= 3 * ECART_PROBANT;
}

// Rows of a against rows of b that match within noise; the sum of absolute
// differences, or nothing when one row is beyond it.
std::optional<std::int64_t> ecart_tolerant(const Vue& a, int ya, const Vue& b, int yb, int lignes, int largeur) {
  const int c = a.image.canaux;
  const int marge = largeur / 100;
  std::int64_t total = 0;
  for (int i = 0; i < lignes; ++i) {
    const std::uint8_t* pa = a.ligne(ya + i);
    const std::uint8_t* pb = b.ligne(yb + i);
    int hors = 0;
    std::int64_t somme = 0;
    for (int x = 0; x < largeur; ++x, pa += c, pb += c) {
      int pire = 0;
      for (int k = 0; k < 3; ++k) {
        const int d = std::abs(pa[k] - pb[k]);
        somme += d;
        pire = std::max(pire, d);
      }
      if (pire > ECART_PIXEL && ++hors > marge) return std::nullopt;
    }
    if (somme > static_cast<std::int64_t>(ECART_MOYEN_MAX) * 3 * largeur) return std::nullopt;
    total += somme;
  }
  return total;
}

bool colonne_suit(const Vue& a, const Vue& b, int x, int haut, int lignes, int decalage, bool exact) {
  const int c = a.image.canaux;
  const int marge = lignes / 100;
  int hors = 0;
  for (int y = 0; y < lignes; ++y) {
    const std::uint8_t* pa = a.ligne(haut + y + decalage) + x * c;
    const std::uint8_t* pb = b.ligne(haut + y) + x * c;
    int pire = 0;
    for (int k = 0; k < 3; ++k) pire = std::max(pire, std::abs(pa[k] - pb[k]));
    if (exact ? pire != 0 : (pire > ECART_PIXEL && ++hors > marge)) return false;
  }
  return true;
}

std::vector<std::int32_t> moyennes_blocs(const Vue& v, int largeur) {
  const int blocs = std::min(BLOCS, largeur);
  std::vector<std::int32_t> moyennes(static_cast<std::size_t>(v.image.hauteur) * blocs);
  for (int y = 0; y < v.image.hauteur; ++y) {
    const std::uint8_t* p = v.ligne(y);
    for (int b = 0; b < blocs; ++b) {
      const int debut = largeur * b / blocs;
      const int fin = largeur * (b + 1) / blocs;
      std::int64_t somme = 0;
      for (int x = debut; x < fin; ++x) somme += p[x * v.image.canaux] + p[x * v.image.canaux + 1] + p[x * v.image.canaux + 2];
      moyennes[static_cast<std::size_t>(y) * blocs + b] = static_cast<std::int32_t>(somme / std::max(1, fin - debut));
    }
  }
  return moyennes;
}

struct Candidat {
  int decalage;
  std::int64_t ecart;
};

}  // namespace

Comparaison comparer(const Image& precedente, const Image& suivante, Guide guide, std::optional<Fixes> fixes) {
  const std::optional<int> pas = guide.plus_petit ? std::nullopt : guide.pas;
  Comparaison resultat;
  const int largeur = precedente.largeur;
  const int hauteur = precedente.hauteur;
  if (largeur != suivante.largeur || hauteur != suivante.hauteur || precedente.canaux != suivante.canaux ||
      precedente.canaux < 3 || largeur < 8 || hauteur < 2 * LIGNES_PROBANTES) {
    resultat.lien = Lien::Incompatible;
    return resultat;
  }
  const Vue a{precedente};
  const Vue b{suivante};
  const int utile = largeur - std::min(BANDE_MAX, largeur / 6);  // columns that find the offset
  const std::size_t octets_utiles = static_cast<std::size_t>(utile) * precedente.canaux;

  std::vector<std::uint64_t> ea(hauteur);
  std::vector<std::uint64_t> eb(hauteur);
  for (int y = 0; y < hauteur; ++y) {
    ea[y] = empreinte(a.ligne(y), octets_utiles);
    eb[y] = empreinte(b.ligne(y), octets_utiles);
  }
  const auto egales = [&](int ya, int yb) {
    return ea[ya] == eb[yb] && std::memcmp(a.ligne(ya), b.ligne(yb), octets_utiles) == 0;
  };

  int entete = 0;
  while (entete < hauteur && egales(entete, entete)) ++entete;
  int pied = 0;
  if (entete == hauteur) {
    if (precedente.octets == suivante.octets) {
      resultat.lien = Lien::Identique;
      return resultat;
    }
    // The page looks unmoved but its scroll bar moved: by whole repeats of
    // its content, which only the distance asked can count.
    if (!fixes || !(pas || guide.plus_petit) || fixes->entete + fixes->pied >= hauteur) {
      resultat.lien = Lien::Ambigu;
      return resultat;
    }
    entete = fixes->entete;
    pied = fixes->pied;
  } else {
    while (pied < hauteur - entete && egales(hauteur - 1 - pied, hauteur - 1 - pied)) ++pied;
    // Rows of the page may stay alike by chance (repeats, blank space): the
    // sticky rows found before bound them, so that the moving part stays whole.
    if (fixes) {
      entete = std::min(entete, fixes->entete);
      pied = std::min(pied, fixes->pied);
    }
  }
  resultat.entete = entete;
  resultat.pied = pied;
  const int n = hauteur - entete - pied;  // rows that move

  // probantes[l]: rows with content among the first l moving rows of the next grab.
  std::vector<int> probantes(n + 1, 0);
  for (int y = 0; y < n; ++y) probantes[y + 1] = probantes[y] + (probante(b, entete + y, utile) ? 1 : 0);

  std::vector<Candidat> candidats;
  for (int d = 1; d < n && probantes[n - d] >= LIGNES_PROBANTES; ++d) {
    bool juste = true;
    for (int y = 0; y < n - d && juste; ++y) juste = egales(entete + y + d, entete + y);
    if (juste) candidats.push_back({d, 0});
  }
  const bool exact = !candidats.empty();
  std::vector<std::int32_t> ma;
  std::vector<std::int32_t> mb;
  const int blocs = std::min(BLOCS, utile);
  const auto proches = [&](const std::vector<std::int32_t>& m1, int y1, const std::vector<std::int32_t>& m2, int y2) {
    std::int64_t somme = 0;
    for (int k = 0; k < blocs; ++k)
      somme += std::abs(m1[static_cast<std::size_t>(y1) * blocs + k] - m2[static_cast<std::size_t>(y2) * blocs + k]);
    return somme <= static_cast<std::int64_t>(ECART_BLOC_MAX) * blocs;
  };
  if (!exact) {
    ma = moyennes_blocs(a, utile);
    mb = moyennes_blocs(b, utile);
    for (int d = 0; d < n && probantes[n - d] >= LIGNES_PROBANTES; ++d) {
      bool proche = true;
      for (int y = 0; y < n - d && proche; ++y) proche = proches(ma, entete + y + d, mb, entete + y);
      if (!proche) continue;
      if (const auto ecart = ecart_tolerant(a, entete + d, b, entete, n - d, utile))
        candidats.push_back({d, *ecart / (n - d)});
    }
  }

  // Neighbouring offsets of smooth content are one match; separate runs are rival ones.
  std::vector<Candidat> rivaux;
  for (std::size_t i = 0; i < candidats.size(); ++i) {
    if (i > 0 && candidats[i].decalage == candidats[i - 1].decalage + 1) {
      if (candidats[i].ecart < rivaux.back().ecart) rivaux.back() = candidats[i];
    } else {
      rivaux.push_back(candidats[i]);
    }
  }
  if (rivaux.empty()) {
    resultat.lien = Lien::Introuvable;
    return resultat;
  }
  const auto distance = [&](const Candidat& c) { return pas ? std::abs(c.decalage - *pas) : hauteur; };
  const int tolerance = pas ? std::max(4, *pas / 10) : 0;
  // Without a distance the smallest is taken: rivals come in increasing order.
  // Without a distance the smallest is taken: rivals come in increasing order.
  Candidat retenu = rivaux.front();
  if (rivaux.size() > 1 && !guide.plus_petit) {
    std::sort(rivaux.begin(), rivaux.end(),
              [&](const Candidat& x, const Candidat& y) { return distance(x) < distance(y); });
    // The nearest must be plainly nearer than its rival: when the true
    // offset is not among them (no overlap), the nearest is a whole repeat away.
    if (distance(rivaux[0]) > tolerance || distance(rivaux[1]) < 2 * distance(rivaux[0]) + 4) {
      resultat.lien = Lien::Ambigu;
      return resultat;
    }
    retenu = rivaux[0];
  } else if (rivaux.size() == 1 && distance(retenu) > tolerance) {
    // A lone fit on content that repeats may be a false one that the edge of
    // the grab left alone (the true offset leaving no overlap at all).
    const int l = n - retenu.decalage;
    const auto meme = [&](bool dans_a, int y1, int y2) {
      if (exact) return dans_a ? ea[y1] == ea[y2] : eb[y1] == eb[y2];
      return dans_a ? proches(ma, y1, ma, y2) : proches(mb, y1, mb, y2);
    };
    const auto bloc_repete = [&](bool dans_a, int debut, int decalage) {
      for (int y = 0; y < l; ++y)
        if (!meme(dans_a, debut + y, debut + y + decalage)) return false;
      return true;
    };
    bool repete = false;
    for (int p = 1; p + l <= n && !repete; ++p) repete = bloc_repete(false, entete, p);
    for (int p = 1; p <= retenu.decalage && !repete; ++p) repete = bloc_repete(true, entete + retenu.decalage - p, p);
    if (repete) {
      resultat.lien = Lien::Ambigu;
      return resultat;
    }
  }
  resultat.lien = Lien::Decale;
  resultat.decalage = retenu.decalage;
  if (retenu.decalage > 0) {
    int premiere_hors = largeur;
    for (int x = utile; x < largeur; ++x)
      if (!colonne_suit(a, b, x, entete, n - retenu.decalage, retenu.decalage, exact)) {
        premiere_hors = x;
        break;
      }
    resultat.barre = largeur - premiere_hors;
  }
  return resultat;
}

int Constat::hauteur() const {
  return hauteur_prise + std::accumulate(decalages.begin(), decalages.end(), 0);
}

bool Suivi::ajouter(Image prise) {
  if (arrete_) return false;
  if (constat_.prises_retenues == 0) {
    constat_.largeur_prise = prise.largeur;
    constat_.hauteur_prise = prise.hauteur;
    constat_.prises_retenues = 1;
    reference_ = std::move(prise);
    return true;
  }
  const auto fixes = constat_.mesure ? std::optional<Fixes>(Fixes{constat_.entete, constat_.pied}) : std::nullopt;
  dernier_ = comparer(reference_, prise, guide_, fixes);
  const Comparaison& c = *dernier_;
  // The user may scroll back up: a grab that fits nowhere below fits above, and brings
  // nothing. Over repeated content a move up looks like a move down, which is taken.
  if (guide_.plus_petit && (c.lien == Lien::Introuvable || c.lien == Lien::Ambigu)) {
    const Comparaison inverse = comparer(prise, reference_, guide_, fixes);
    if (inverse.lien == Lien::Decale && inverse.decalage > 0) {
      dernier_ = Comparaison{Lien::Remonte, 0, inverse.entete, inverse.pied, 0};
      return true;
    }
  }
  if (c.lien != Lien::Decale && c.lien != Lien::Identique) {
    constat_.arret = c.lien;
    arrete_ = true;
    return false;
  }
  const std::size_t indice = constat_.prises_retenues++;
  constat_.decalages.push_back(c.lien == Lien::Decale ? c.decalage : 0);
  if (c.lien == Lien::Decale) {
    constat_.entete = constat_.mesure ? std::min(constat_.entete, c.entete) : c.entete;
    constat_.pied = constat_.mesure ? std::min(constat_.pied, c.pied) : c.pied;
    constat_.barre = std::max(constat_.barre, c.barre);
    constat_.mesure = true;
  }
  if (c.lien == Lien::Decale && c.decalage > 0) {
    reference_ = std::move(prise);
    indice_reference_ = indice;
  }
  return true;
}

Suivi Suivi::reprendre(const Etat& etat, Image reference) {
  Suivi suivi(etat.guide);
  suivi.constat_ = etat.constat;
  suivi.indice_reference_ = etat.indice_reference;
  suivi.reference_ = std::move(reference);
  suivi.arrete_ = etat.constat.arret != Lien::Decale;
  return suivi;
}

Image composer(const Prise& prise, const Constat& constat) {
  if (constat.prises_retenues == 0) return {};
  Image premiere = prise(0);
  const auto derniere_utile = [&]() -> std::size_t {
    for (std::size_t i = constat.decalages.size(); i > 0; --i)
      if (constat.decalages[i - 1] > 0) return i;
    return 0;
  }();
  if (derniere_utile == 0) return premiere;

  const int c = premiere.canaux;
  const int hauteur = premiere.hauteur;
  const int largeur = premiere.largeur - constat.barre;
  const std::size_t pas_source = static_cast<std::size_t>(premiere.largeur) * c;
  const std::size_t pas_cible = static_cast<std::size_t>(largeur) * c;
  Image page{largeur, constat.hauteur(), c, {}};
  page.octets.resize(pas_cible * page.hauteur);
  std::size_t ligne = 0;
  const auto copier = [&](const Image& source, int debut, int fin) {
    for (int y = debut; y < fin; ++y, ++ligne)
      std::memcpy(page.octets.data() + ligne * pas_cible, source.octets.data() + y * pas_source, pas_cible);
  };
  const int bas_mobile = hauteur - constat.pied;
  copier(premiere, 0, bas_mobile);
  Image courante;
  for (std::size_t i = 1; i <= derniere_utile; ++i) {
    const int d = constat.decalages[i - 1];
    if (d == 0) continue;
    courante = prise(i);
    copier(courante, bas_mobile - d, bas_mobile);
  }
  copier(courante, bas_mobile, hauteur);
  return page;
}

Resultat assembler(std::size_t nombre, const Prise& prise, Guide guide) {
  Suivi suivi(guide);
  for (std::size_t i = 0; i < nombre && suivi.ajouter(prise(i)); ++i) {
  }
  return {composer(prise, suivi.constat()), suivi.constat()};
}

Resultat assembler(const std::vector<Image>& prises, Guide guide) {
  return assembler(prises.size(), [&](std::size_t i) { return prises[i]; }, guide);
}

std::string_view message_arret(Lien arret) {
  switch (arret) {
    case Lien::Ambigu:
      return "La page se répète à cet endroit, la capture s'arrête là pour ne dupliquer aucun passage. "
             "Capturez la suite à part si besoin.";
    case Lien::Introuvable:
      return "La page a trop défilé ou a changé entre deux prises, la capture garde ce qui est sûr. "
             "Capturez la suite à part si besoin.";
    case Lien::Incompatible:
      return "La zone a changé de taille pendant la capture, la capture garde ce qui est sûr. "
             "Capturez la suite à part si besoin.";
    case Lien::Decale:
    case Lien::Identique:
    case Lien::Remonte:
      break;
  }
  return {};
}

}  // namespace quillax::assemblage
