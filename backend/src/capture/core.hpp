#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "capture/adaptateur.hpp"
#include "capture/enregistrements.hpp"
#include "capture/saisisseur.hpp"
#include "config/systeme.hpp"

namespace quillax::capture {

inline constexpr std::string_view MESSAGE_AUTORISATION_DEFAUT =
    "Le système refuse la capture d'écran à Quillax. Vérifiez les autorisations de capture puis relancez "
    "l'application.";

inline constexpr std::array<std::pair<config::Systeme, std::string_view>, 1> MESSAGE_AUTORISATION{{
    {config::Systeme::MacOS,
     "macOS n'autorise pas Quillax à enregistrer l'écran. Ouvrez Réglages Système > Confidentialité et sécurité > "
     "Enregistrement de l'écran, cochez Quillax, puis relancez l'application."},
}};

inline constexpr std::string_view MESSAGE_SANS_MOLETTE =
    "Le défilement automatique n'est possible que sous X11: cochez « Je fais défiler » et faites défiler la page "
    "vous-même.";

inline constexpr std::string_view MESSAGE_SANS_SERIE =
    "Ce bureau fait passer chaque prise d'écran par son portail: la capture avec défilement n'y est pas possible. "
    "Faites plusieurs captures de zone.";

inline constexpr std::string_view MESSAGE_FENETRE_INTROUVABLE = "Fenêtre introuvable (elle a peut-être été fermée).";
inline constexpr std::string_view MESSAGE_CHOIX_BUREAU_ABSENT =
    "Ce bureau n'offre pas de fenêtre de capture où choisir: capturez une zone ou l'écran entier.";
inline constexpr std::string_view SOURCE_CHOIX_BUREAU = "Choisie dans le bureau";

std::string_view message_autorisation(config::Systeme systeme);

using Dormir = std::function<void(std::chrono::seconds)>;

// Sleeps the delay in seconds, never more than DELAI_MAX; zero or less waits nothing.
void _attendre(std::int64_t delai, const Dormir& dormir);

// The display under the pointer (left and top edges inside, right and bottom
// outside), else the principal one, else 1.
std::int64_t ecran_de_la_souris(const std::vector<Ecran>& ecrans, const std::optional<Souris>& souris);

// "application · titre", trimmed of blanks and middle dots so that a missing
// half leaves no stray separator.
std::string source_fenetre(const Fenetre& fenetre);

// The engine's one door to the screen: displays through the grabber, the rest
// through the system's adapter. Holds no state between calls.
class Noyau {
 public:
  Noyau(Adaptateur& adaptateur, FabriqueSaisisseur saisisseur, Dormir dormir, config::Systeme systeme);

  // Throws CaptureRefusee when the permission is known to be missing.
  void exiger_autorisation();
  std::vector<Ecran> lister_ecrans();
  std::optional<Souris> position_souris();
  // Display `ecran` (0: the whole desktop; out of range: display 1).
  ResultatCapture capturer_ecran(std::int64_t ecran = 1, std::int64_t delai = 0);
  std::optional<bool> autorisation_ecran();
  std::optional<bool> demander_autorisation_ecran();
  // Any rectangle of the desktop, in the grabber's units, as RGB.
  Image saisir_zone(const Zone& zone);
  // A grab of the scrolling capture while the user scrolls; ErreurCapture where grabs cannot
  // be repeated at little cost.
  Image saisir_en_serie(const Zone& zone);
  // Scrolling the window under a zone, for the scrolling capture.
  bool molette_disponible();
  void tourner_molette(const Zone& zone, int crans);
  bool oublier_refus_capture();
  std::vector<Fenetre> lister_fenetres();
  ResultatCapture capturer_fenetre(std::int64_t fenetre_id, std::int64_t delai = 0);
  // The window picker's picture of a window, without waiting; the same failures as a capture.
  Image apercu_fenetre(std::int64_t fenetre_id);
  // What the user picks in the desktop's own dialog (Wayland, where windows are not listed);
  // ErreurCapture where the desktop has no such dialog.
  ResultatCapture capturer_choix_bureau(std::int64_t delai = 0);

 private:
  Adaptateur& adaptateur_;
  FabriqueSaisisseur saisisseur_;
  Dormir dormir_;
  config::Systeme systeme_;
};

}  // namespace quillax::capture
