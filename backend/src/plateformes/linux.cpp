/*
 * Lists, captures and scrolls windows on a Linux desktop, asking on nearly every call whether the
 * session is Wayland. A listing starts from wmctrl's text and is then corrected with what the X
 * server knows, through a grabber made afresh by the stored factory. Under Wayland single windows
 * are refused and desktop pictures go through the portal. A failed listing gives an empty or
 * uncorrected list, while a failed window capture or wheel turn throws ErreurCapture with a
 * message for the user.
 */
#include "plateformes/linux.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/session.hpp"
#include "capture/erreurs.hpp"
#include "capture/secours.hpp"
#include "capture/wmctrl.hpp"
#include "plateformes/wayland/capture_portail.hpp"
#include "plateformes/wayland/saisisseur_wayland.hpp"
#include "plateformes/x11/molette_x11.hpp"
#include "plateformes/x11/saisisseur_x11.hpp"
#include "services/executer.hpp"

namespace quillax::capture {

namespace {

constexpr std::chrono::seconds DELAI_WMCTRL{10};

// The short command name of a process; empty once the process has gone.
std::string nom_de_processus(std::int64_t pid) {
  // The kernel cuts comm to 15 characters, so a longer program name comes back shortened.
  return rogner(lire_fichier("/proc/" + std::to_string(pid) + "/comm").value_or(""));
}

}  // namespace

std::unique_ptr<Saisisseur> ouvrir_saisisseur_linux() {
  if (_wayland()) return std::make_unique<SaisisseurWayland>();
  return std::make_unique<SaisisseurX11>();
}

AdaptateurLinux::AdaptateurLinux(FabriqueSaisisseur saisisseur) : saisisseur_(std::move(saisisseur)) {}

std::vector<Fenetre> AdaptateurLinux::lister_fenetres() {
  if (!trouver_programme("wmctrl")) return {};
  ResultatExecution resultat;
  try {
    // -l lists the windows, -p adds the process id that nom_de_processus needs, -G adds position
    // and size.
    resultat = executer({"wmctrl", "-lpG"}, DELAI_WMCTRL);
  } catch (const ErreurExecution&) {
    return {};
  }
  if (resultat.code != 0) return {};
  std::vector<Fenetre> fenetres = fenetres_wmctrl(resultat.sortie, nom_de_processus);
  completer_selon_le_serveur(fenetres);
  return fenetres;
}

// wmctrl reports a decorated window at its frame's corner with its content's
// size (20 px too high under openbox): a capture of those bounds would cut the
// window's top and take what lies under it. The X server knows the content's
// place. It also has the title in UTF-8, which wmctrl turns into "N/A" when it
// cannot convert it through the locale's charset.
void AdaptateurLinux::completer_selon_le_serveur(std::vector<Fenetre>& fenetres) {
  // Spares opening a grabber when there is nothing to correct.
  if (fenetres.empty()) return;
  std::unique_ptr<Saisisseur> saisisseur;
  try {
    // Without a grabber the windows keep wmctrl's bounds and titles, so the list is still
    // returned.
    saisisseur = saisisseur_();
  } catch (const ErreurSaisisseur&) {
    return;
  }
  for (Fenetre& fenetre : fenetres) {
    if (const auto zone = saisisseur->zone_fenetre(fenetre.id)) {
      fenetre.gauche = zone->gauche;
      fenetre.haut = zone->haut;
      fenetre.largeur = zone->largeur;
      fenetre.hauteur = zone->hauteur;
    }
    // Independent of the bounds: a window may get its title from the server and keep wmctrl's
    // place, or the reverse.
    if (auto titre = saisisseur->titre_fenetre(fenetre.id)) fenetre.titre = std::move(*titre);
  }
  // Ranked from the top among the listed windows; the list keeps wmctrl's order.
  const auto pile = saisisseur->empilement();
  if (!pile) return;
  // The pointers aim into `fenetres`, which must not grow or be reordered until the ranks are
  // written.
  std::vector<std::pair<std::ptrdiff_t, Fenetre*>> placees;
  for (Fenetre& fenetre : fenetres) {
    const auto place = std::find(pile->begin(), pile->end(), fenetre.id);
    if (place != pile->end()) placees.emplace_back(place - pile->begin(), &fenetre);
  }
  // The pile runs from bottom to top, so the greatest position comes first and gets rank 0. With a
  // pile of 30, 10, 20 and windows 10 and 20 listed, 20 (position 2) gets 0 and 10 (position 1)
  // gets 1. A window absent from the pile keeps the value it had.
  std::sort(placees.begin(), placees.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (std::size_t rang = 0; rang < placees.size(); ++rang) placees[rang].second->empilement = static_cast<int>(rang);
}

Image AdaptateurLinux::capturer_fenetre(const Fenetre& fenetre) {
  if (_wayland()) throw ErreurCapture(std::string(MESSAGE_FENETRE_WAYLAND));
  try {
    // Grabs the screen at the bounds found by the listing: whatever covers the window is in the
    // picture, and a window moved since then is missed.
    return en_rgb(saisisseur_()->saisir(Zone{fenetre.gauche, fenetre.haut, fenetre.largeur, fenetre.hauteur}));
  } catch (const ErreurSaisisseur& e) {
    throw ErreurCapture(std::string("Capture de la fenêtre impossible: ") + e.what());
  }
}

Image AdaptateurLinux::apercu_fenetre(const Fenetre& fenetre) {
  if (!_wayland()) {
    try {
      // No content and a grabber error end alike, in the screen grab below.
      if (auto contenu = saisisseur_()->contenu_fenetre(fenetre.id)) return en_rgb(std::move(*contenu));
    } catch (const ErreurSaisisseur&) {
    }
  }
  return capturer_fenetre(fenetre);
}

std::optional<std::vector<Ecran>> AdaptateurLinux::lister_ecrans_secours() {
  // The namespace is needed: the bare name would find this method again and recurse without end.
  return capture::lister_ecrans_secours();
}

NomsEcrans AdaptateurLinux::noms_ecrans() {
  if (!_wayland()) return {};
  NomsEcrans noms;
  // Keyed by the output's logical top-left corner; of two outputs sharing a corner, the later name
  // replaces the earlier.
  for (const auto& sortie : wayland::sorties()) noms[{sortie.gauche, sortie.haut}] = sortie.nom;
  return noms;
}

bool AdaptateurLinux::oublier_refus_capture() {
  if (!_wayland()) return false;
  const wayland::ReponseOubli reponse = wayland::oublier_refus_capture();
  if (reponse.issue == wayland::IssueOubli::Echec) {
    std::cerr << "oubli du refus de capture: " << reponse.detail << std::endl;
    throw ErreurCapture(std::string(MESSAGE_OUBLI_IMPOSSIBLE));
  }
  // True only when a refusal was really erased; a failure has already thrown above.
  return reponse.issue == wayland::IssueOubli::Oublie;
}

std::optional<Image> AdaptateurLinux::capturer_choix_bureau() {
  if (!_wayland()) return std::nullopt;
  return capturer_par_portail(DELAI_PORTAIL, wayland::ModePortail::Choisi);
}

std::optional<Image> AdaptateurLinux::capturer_plein_secours() {
  // A refusal throws out of capturer_par_portail, so the outside tools run only when the portal
  // gave no picture, never against the user's answer.
  if (_wayland())
    if (auto image = capturer_par_portail()) return image;
  return capture::capturer_plein_secours();
}

bool AdaptateurLinux::molette_disponible() {
  const char* affichage = std::getenv("DISPLAY");
  // An empty DISPLAY counts as none. Wayland is ruled out separately because XWayland sets DISPLAY
  // too.
  return affichage && *affichage && !_wayland();
}

void AdaptateurLinux::tourner_molette(const Zone& zone, int crans) {
  if (!molette_disponible()) {
    Adaptateur::tourner_molette(zone, crans);
    return;
  }
  try {
    tourner_molette_x11(zone, crans);
  } catch (const ErreurSaisisseur& e) {
    std::cerr << "molette: " << e.what() << std::endl;
    throw ErreurCapture(
        "Défilement impossible: le serveur X refuse la molette simulée. Faites plusieurs captures de zone.");
  }
}

}  // namespace quillax::capture
