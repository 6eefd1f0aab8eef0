/*
 * Implements the adapter for macOS on top of a system object that supplies window lists, screen
 * frames, permissions and command runs. Each query first checks that the bridge is available or
 * accepts an unset answer, and then returns an empty or unknown result rather than failing.
 * Capturing a window runs the screencapture tool into a temporary file, and is the one operation
 * here that reports its failure by an exception.
 */
#include "capture/mac.hpp"

#include <algorithm>
#include <cmath>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/utf8.hpp"
#include "capture/erreurs.hpp"
#include "services/images.hpp"

namespace quillax::capture {

namespace {

// Cut to a whole number toward zero.
int entier(double valeur) { return static_cast<int>(std::trunc(valeur)); }

bool ignoree(std::string_view proprietaire) {
  return std::find(APPS_IGNOREES.begin(), APPS_IGNOREES.end(), proprietaire) != APPS_IGNOREES.end();
}

}  // namespace

std::vector<Fenetre> AdaptateurMac::lister_fenetres() {
  if (!systeme_.pont_disponible()) return {};
  const auto entrees = systeme_.copier_fenetres(LISTE_SUR_ECRAN | LISTE_SANS_BUREAU);
  if (!entrees) return {};
  std::vector<Fenetre> fenetres;
  for (const EntreeFenetreMac& e : *entrees) {
    // Layer 0 holds ordinary windows; an entry without a layer counts as one. Missing sizes count
    // as 0.
    if (e.couche.value_or(0) != 0) continue;
    const double largeur = e.largeur.value_or(0);
    const double hauteur = e.hauteur.value_or(0);
    if (largeur < LARGEUR_MIN_MAC || hauteur < HAUTEUR_MIN_MAC) continue;
    const std::string proprietaire = e.proprietaire.value_or("");
    if (ignoree(proprietaire)) continue;
    const std::string nom = e.nom.value_or("");
    // A window without a title shows its owner's name instead. Sizes are compared above before
    // being cut to whole numbers.
    fenetres.push_back(Fenetre{e.numero.value_or(0), nom.empty() ? proprietaire : nom, proprietaire,
                               entier(e.x.value_or(0)), entier(e.y.value_or(0)), entier(largeur), entier(hauteur)});
  }
  return fenetres;
}

Image AdaptateurMac::capturer_fenetre(const Fenetre& fenetre) {
  // Removed whatever happens to the capture.
  const FichierProvisoire fichier(systeme_.creer_fichier_temporaire(".png"));
  // The -o option leaves out the window's shadow, whose extra pixels would distort the scale that
  // Noyau::capturer_fenetre derives from the image width.
  const ResultatExecution resultat = systeme_.executer(
      {"screencapture", "-o", "-x", "-t", "png", "-l", std::to_string(fenetre.id), fichier.chemin().string()},
      DELAI_SCREENCAPTURE);
  // A zero exit code is not enough, the file must also have content. What the tool wrote as errors
  // is added in brackets when it is not blank.
  if (resultat.code != 0 || !fichier.rempli()) {
    const std::string detail = rogner(texte_utf8(resultat.erreurs));
    throw ErreurCapture(std::string(MESSAGE_SCREENCAPTURE) + (detail.empty() ? "" : " (" + detail + ")") +
                        std::string(CONSEIL_SCREENCAPTURE));
  }
  return images::charger(fichier.chemin());
}

std::optional<Souris> AdaptateurMac::position_souris() {
  if (!systeme_.pont_disponible()) return std::nullopt;
  const auto position = systeme_.position_evenement();
  if (!position) return std::nullopt;
  return Souris{entier(position->x), entier(position->y)};
}

NomsEcrans AdaptateurMac::noms_ecrans() {
  const auto ecrans = systeme_.ecrans();
  if (!ecrans || ecrans->empty()) return {};
  // Frames grow upward from the main screen's bottom left; the grabber's
  // corners grow downward from its top left.
  const double reference = ecrans->front().hauteur;
  NomsEcrans noms;
  for (const CadreEcranMac& e : *ecrans) {
    if (!e.nom) continue;
    // With a main screen 900 high, a screen of height 1080 placed above it at y = 900 gives 900 -
    // (900 + 1080) = -1080, its top edge in the grabber's terms. The key must equal that corner
    // exactly for the name to be found.
    noms[{entier(e.x), entier(reference - (e.y + e.hauteur))}] = *e.nom;
  }
  return noms;
}

std::optional<bool> AdaptateurMac::autorisation_ecran() {
  if (!systeme_.pont_disponible()) return std::nullopt;
  return systeme_.acces_ecran();
}

std::optional<bool> AdaptateurMac::demander_autorisation_ecran() {
  // When the request gives no answer, the current permission is read instead; without the bridge
  // that too is unknown.
  if (systeme_.pont_disponible())
    if (auto reponse = systeme_.demander_acces_ecran()) return reponse;
  return autorisation_ecran();
}

}  // namespace quillax::capture
