#include "plateformes/linux.hpp"

#include <iostream>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/session.hpp"
#include "capture/erreurs.hpp"
#include "capture/secours.hpp"
#include "capture/wmctrl.hpp"
#include "plateformes/wayland/capture_portail.hpp"
#include "plateformes/wayland/saisisseur_wayland.hpp"
#include "plateformes/x11/saisisseur_x11.hpp"
#include "services/executer.hpp"

namespace quillax::capture {

namespace {

constexpr std::chrono::seconds DELAI_WMCTRL{10};

// The short command name of a process; empty once the process has gone.
std::string nom_de_processus(std::int64_t pid) {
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
  if (fenetres.empty()) return;
  std::unique_ptr<Saisisseur> saisisseur;
  try {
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
    if (auto titre = saisisseur->titre_fenetre(fenetre.id)) fenetre.titre = std::move(*titre);
  }
}

Image AdaptateurLinux::capturer_fenetre(const Fenetre& fenetre) {
  if (_wayland()) throw ErreurCapture(std::string(MESSAGE_FENETRE_WAYLAND));
  try {
    return en_rgb(saisisseur_()->saisir(Zone{fenetre.gauche, fenetre.haut, fenetre.largeur, fenetre.hauteur}));
  } catch (const ErreurSaisisseur& e) {
    throw ErreurCapture(std::string("Capture de la fenêtre impossible: ") + e.what());
  }
}

std::optional<std::vector<Ecran>> AdaptateurLinux::lister_ecrans_secours() {
  return capture::lister_ecrans_secours();
}

NomsEcrans AdaptateurLinux::noms_ecrans() {
  if (!_wayland()) return {};
  NomsEcrans noms;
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
  return reponse.issue == wayland::IssueOubli::Oublie;
}

std::optional<Image> AdaptateurLinux::capturer_choix_bureau() {
  if (!_wayland()) return std::nullopt;
  return capturer_par_portail(DELAI_PORTAIL, wayland::ModePortail::Choisi);
}

std::optional<Image> AdaptateurLinux::capturer_plein_secours() {
  if (_wayland())
    if (auto image = capturer_par_portail()) return image;
  return capture::capturer_plein_secours();
}

}  // namespace quillax::capture
