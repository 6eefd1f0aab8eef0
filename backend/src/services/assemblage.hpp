#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string_view>
#include <vector>

#include "base/image.hpp"

namespace quillax::assemblage {

// Grabs of the same area of a page scrolled downwards, stitched into the
// page. Rows that stay put at the top and bottom (sticky header and footer)
// are kept once; a band at the right whose pixels do not follow the page (a
// scroll bar) is left out. An offset is accepted only when the pixels leave
// no doubt: where they could fit in several places or nowhere, stitching
// stops and keeps what is certain, never a repeated or a missing section.

// How one grab relates to the grab before it.
enum class Lien {
  Decale,       // the page moved down by `decalage` rows (0: rows changed but none came in)
  Identique,    // nothing moved, scroll bar included: no new rows
  Ambigu,       // several offsets fit as well, and the distance asked does not tell them apart
  Introuvable,  // no offset fits over enough rows: the page moved too far, sideways, or changed
  Incompatible,  // not the same size or layout
  Remonte       // the page moved up (the user scrolled back): no new rows, the next grab may fit again
};

// How rival offsets of repeated content are told apart: by the distance the
// scroll was asked to move (the engine scrolls), or, where no distance is known
// because the user scrolls, by taking the smallest that fits (grabs follow each
// other closely, so the page moved less than one repeat of its content).
struct Guide {
  Guide() = default;
  // A distance asked is a guide of its own.
  Guide(std::optional<int> pas_demande) : pas(pas_demande) {}
  Guide(int pas_demande) : pas(pas_demande) {}
  static Guide manuel() {
    Guide guide;
    guide.plus_petit = true;
    return guide;
  }
  std::optional<int> pas;
  bool plus_petit = false;
};

struct Comparaison {
  Lien lien = Lien::Introuvable;
  int decalage = 0;
  int entete = 0;  // top rows equal in both grabs
  int pied = 0;    // bottom rows equal in both grabs
  int barre = 0;   // width of the right band that did not follow the page
};

// Sticky rows already known from earlier grabs.
struct Fixes {
  int entete = 0;
  int pied = 0;
};

// The offset of `suivante` against `precedente`. `guide` settles repeated
// content. `fixes` stand in when the whole page looks unmoved while its scroll
// bar moved (it moved by whole repeats of its content).
Comparaison comparer(const Image& precedente, const Image& suivante, Guide guide = {},
                     std::optional<Fixes> fixes = std::nullopt);

// What the stitching found besides the picture.
struct Constat {
  std::vector<int> decalages;  // for each grab after the first one used, the rows it added
  int entete = 0;
  int pied = 0;
  int barre = 0;
  int largeur_prise = 0;
  int hauteur_prise = 0;
  bool mesure = false;              // header, footer and band come from at least one pair
  std::size_t prises_retenues = 0;  // grabs used, from the first; the rest were left out
  Lien arret = Lien::Decale;        // why a grab was left out; Decale when none was
  int hauteur() const;              // of the stitched page, in rows
};

struct Resultat {
  Image image;
  Constat constat;
};

// Grab i on demand: only two grabs and the result are held at once.
using Prise = std::function<Image(std::size_t)>;

// Follows the grabs one by one, each compared with the last one that brought
// rows, until one cannot be placed. A scrolling session feeds it as it grabs.
class Suivi {
 public:
  explicit Suivi(Guide guide = {}) : guide_(guide) {}
  // The first grab, then each next one; false once a grab could not be
  // placed (it and any later one are left out). With the manual guide, a grab
  // that shows the page above the last one placed is passed over (dernier()
  // says Remonte) rather than ending the page.
  bool ajouter(Image prise);
  // The comparison of the last grab added, nothing for the first one.
  const std::optional<Comparaison>& dernier() const { return dernier_; }
  const Constat& constat() const { return constat_; }
  // The grab the next one is compared with.
  const Image& reference() const { return reference_; }

  // Its state without the reference grab, to pick it up again later.
  struct Etat {
    Guide guide;
    Constat constat;
    std::size_t indice_reference = 0;
  };
  Etat etat() const { return {guide_, constat_, indice_reference_}; }
  static Suivi reprendre(const Etat& etat, Image reference);

 private:
  Guide guide_;
  Constat constat_;
  std::optional<Comparaison> dernier_;
  Image reference_;
  std::size_t indice_reference_ = 0;
  bool arrete_ = false;
};

// The page from the grabs a Suivi retained and its findings.
Image composer(const Prise& prise, const Constat& constat);

Resultat assembler(std::size_t nombre, const Prise& prise, Guide guide = {});
Resultat assembler(const std::vector<Image>& prises, Guide guide = {});

// A French sentence on why stitching stopped early, empty when it did not.
std::string_view message_arret(Lien arret);

}  // namespace quillax::assemblage
