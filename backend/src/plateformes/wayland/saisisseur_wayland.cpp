/*
 * Produces the pixels of a desktop zone by two separate routes. A single grab takes a picture from
 * the portal, or from the outside tools when the portal gives none, and cuts the zone out of it. A
 * grab in series asks the compositor for the rectangle directly and needs no cutting. The outputs
 * are read once, at construction, and that list serves both to place zones within the whole
 * desktop and to recognise a zone that is exactly one output.
 */
#include "plateformes/wayland/saisisseur_wayland.hpp"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "capture/bureau_entier.hpp"
#include "capture/erreurs.hpp"
#include "capture/secours.hpp"
#include "plateformes/wayland/capture_portail.hpp"

namespace quillax::capture {

namespace {

Zone zone_de(const wayland::Sortie& sortie) { return Zone{sortie.gauche, sortie.haut, sortie.largeur, sortie.hauteur}; }

int arrondi(double valeur) { return static_cast<int>(std::lround(valeur)); }

}  // namespace

// The scale comes from the widths alone and serves both axes. With a desktop 1920 wide starting at
// -1920 and a picture 3840 wide, the scale is 2, and a zone at -1820 begins at pixel 200.
Saisie decouper(const Image& image, const Zone& bureau, const Zone& zone) {
  const double rapport = bureau.largeur > 0 ? static_cast<double>(image.largeur) / bureau.largeur : 1.0;
  const int x = std::clamp(arrondi((zone.gauche - bureau.gauche) * rapport), 0, std::max(image.largeur - 1, 0));
  const int y = std::clamp(arrondi((zone.haut - bureau.haut) * rapport), 0, std::max(image.hauteur - 1, 0));
  // Sizes are cut to what remains after x and y: 600 pixels asked at x = 3800 of a 3840-wide
  // picture give 40. The minimum of 1 keeps a tiny zone from rounding to nothing.
  const int largeur = std::clamp(arrondi(zone.largeur * rapport), 1, std::max(image.largeur - x, 1));
  const int hauteur = std::clamp(arrondi(zone.hauteur * rapport), 1, std::max(image.hauteur - y, 1));
  Saisie saisie{largeur, hauteur, std::vector<std::uint8_t>(static_cast<std::size_t>(largeur) * hauteur * 4)};
  std::uint8_t* sortie = saisie.bgrx.data();
  for (int ligne = 0; ligne < hauteur; ++ligne) {
    const std::uint8_t* source =
        image.octets.data() + (static_cast<std::size_t>(y + ligne) * image.largeur + x) * image.canaux;
    for (int colonne = 0; colonne < largeur; ++colonne, source += image.canaux, sortie += 4) {
      // The picture is read as red, green, blue and written in reverse; a fourth channel is
      // skipped by the `canaux` step.
      sortie[0] = source[2];
      sortie[1] = source[1];
      sortie[2] = source[0];
      sortie[3] = 0;
    }
  }
  return saisie;
}

SaisisseurWayland::SaisisseurWayland() {
  try {
    sorties_ = wayland::sorties();
  } catch (const wayland::ErreurWayland& e) {
    throw ErreurSaisisseur(std::string("Compositeur Wayland injoignable: ") + e.what());
  }
}

std::vector<Zone> SaisisseurWayland::moniteurs() {
  std::vector<Zone> zones;
  for (const auto& sortie : sorties_) zones.push_back(zone_de(sortie));
  return avec_bureau_entier(std::move(zones));
}

Saisie SaisisseurWayland::saisir(const Zone& zone) {
  // Relies on avec_bureau_entier placing the whole desktop first.
  const Zone bureau = moniteurs().front();
  if (const auto image = capturer_par_portail()) return decouper(*image, bureau, zone);
  const auto sortie = std::find_if(sorties_.begin(), sorties_.end(),
                                   [&](const wayland::Sortie& s) { return zone_de(s) == zone; });
  // Only a zone equal to one output among several can use a picture of that output alone.
  if (sortie == sorties_.end() || sorties_.size() == 1) return decouper(capturer_plein_secours(), bureau, zone);
  const ImageSecours secours = capturer_sortie_secours(sortie->nom);
  // The reference must be the area the picture covers. For an output at 1920, a picture of it
  // alone is cut from x = 0, while one of the whole desktop at scale 1 is cut from x = 1920.
  return decouper(secours.image, secours.sortie_seule ? zone : bureau, zone);
}

std::optional<Saisie> SaisisseurWayland::saisir_en_serie(const Zone& zone) {
  wayland::ReponseCopie reponse = wayland::copie_ecran({zone.gauche, zone.haut, zone.largeur, zone.hauteur});
  switch (reponse.issue) {
    case wayland::IssueCopie::Image:
      return Saisie{reponse.pixels.largeur, reponse.pixels.hauteur, std::move(reponse.pixels.bgrx)};
    // An empty result means the compositor has no such copy, which the caller can tell from a
    // failed copy, since that throws.
    case wayland::IssueCopie::Absente:
      return std::nullopt;
    case wayland::IssueCopie::Echec:
      break;
  }
  std::cerr << "copie d'écran du compositeur: " << reponse.detail << std::endl;
  throw ErreurCapture("Le compositeur n'a pas pu copier l'écran. Recommencez la capture.");
}

}  // namespace quillax::capture
