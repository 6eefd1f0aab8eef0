/*
 * Turns requests for displays, zones and windows into RGB images with a scale and a source label.
 * Displays and zones go through a grabber made afresh for each call, while windows, the pointer,
 * permissions and the wheel go to the adapter. When the grabber fails on a display list or a
 * display capture, the adapter's fallback is tried, and without one the grabber's own exception
 * goes on. Delays are waited out before the pixels are taken.
 */
#include "capture/core.hpp"

#include <algorithm>

#include "capture/erreurs.hpp"
#include "config.hpp"

namespace quillax::capture {

namespace {

// Takes two bytes in UTF-8, hence a string removed by its size and not a single char.
constexpr std::string_view POINT_MEDIAN = "·";

// Takes one blank or dot off either end per turn until neither end has one: " · Notes" loses a
// blank, the dot and a blank, leaving "Notes". The result points into the argument's memory, which
// must outlive it.
std::string_view sans_separateurs(std::string_view texte) {
  for (;;) {
    if (texte.starts_with(' ')) texte.remove_prefix(1);
    else if (texte.starts_with(POINT_MEDIAN)) texte.remove_prefix(POINT_MEDIAN.size());
    else if (texte.ends_with(' ')) texte.remove_suffix(1);
    else if (texte.ends_with(POINT_MEDIAN)) texte.remove_suffix(POINT_MEDIAN.size());
    else return texte;
  }
}

std::string source_ecran(std::size_t indice, const Zone& zone) {
  if (indice == 0) return "Bureau complet";
  return "Écran " + std::to_string(indice) + " (" + std::to_string(zone.largeur) + "x" +
         std::to_string(zone.hauteur) + ")";
}

// 2880 pixels over 1920 units give 1.5, where integer division would give 1. A width of zero units
// gives 1.0 instead of a division by zero.
double echelle(int pixels, int unites) { return unites == 0 ? 1.0 : static_cast<double>(pixels) / unites; }

}  // namespace

std::string_view message_autorisation(config::Systeme systeme) {
  for (const auto& [pour, message] : MESSAGE_AUTORISATION)
    if (pour == systeme) return message;
  return MESSAGE_AUTORISATION_DEFAUT;
}

void _attendre(std::int64_t delai, const Dormir& dormir) {
  if (delai <= 0) return;
  dormir(std::chrono::seconds(std::min<std::int64_t>(delai, config::DELAI_MAX)));
}

std::int64_t ecran_de_la_souris(const std::vector<Ecran>& ecrans, const std::optional<Souris>& souris) {
  if (souris) {
    for (const Ecran& e : ecrans) {
      // Entry 0 is the box around all displays and would match before the display that really
      // holds the pointer.
      if (e.id == 0) continue;
      if (e.gauche <= souris->x && souris->x < e.gauche + e.largeur && e.haut <= souris->y &&
          souris->y < e.haut + e.hauteur)
        return e.id;
    }
  }
  for (const Ecran& e : ecrans)
    if (e.principal) return e.id;
  return 1;
}

std::string source_fenetre(const Fenetre& fenetre) {
  // The joined string is a temporary, so the trimmed view is copied before it goes away.
  return std::string(sans_separateurs(fenetre.application + " · " + fenetre.titre));
}

Noyau::Noyau(Adaptateur& adaptateur, FabriqueSaisisseur saisisseur, Dormir dormir, config::Systeme systeme)
    : adaptateur_(adaptateur), saisisseur_(std::move(saisisseur)), dormir_(std::move(dormir)), systeme_(systeme) {}

void Noyau::exiger_autorisation() {
  // Only a known refusal throws: an empty optional, for an undetermined permission, does not equal
  // false and passes.
  if (autorisation_ecran() == false) throw CaptureRefusee(std::string(message_autorisation(systeme_)));
}

std::vector<Ecran> Noyau::lister_ecrans() {
  std::vector<Zone> moniteurs;
  try {
    moniteurs = saisisseur_()->moniteurs();
  } catch (const ErreurSaisisseur&) {
    if (auto secours = adaptateur_.lister_ecrans_secours()) return *secours;
    throw;
  }
  std::vector<Ecran> ecrans;
  for (std::size_t i = 0; i < moniteurs.size(); ++i) {
    const Zone& z = moniteurs[i];
    Ecran ecran;
    // The id is the position in the grabber's list, the same number capturer_ecran takes.
    ecran.id = static_cast<std::int64_t>(i);
    ecran.gauche = z.gauche;
    ecran.haut = z.haut;
    ecran.largeur = z.largeur;
    ecran.hauteur = z.hauteur;
    ecran.principal = i == 1;
    ecrans.push_back(std::move(ecran));
  }
  NomsEcrans noms;
  // Names are an extra: if they cannot be read, the displays are returned without them.
  try {
    noms = adaptateur_.noms_ecrans();
  } catch (const std::exception&) {
    return ecrans;
  }
  for (Ecran& e : ecrans) {
    // The whole desktop often shares its top-left corner with a display, such as (0, 0), and would
    // take that display's name.
    if (e.id == 0) continue;
    if (const auto trouve = noms.find({e.gauche, e.haut}); trouve != noms.end()) e.nom = trouve->second;
  }
  return ecrans;
}

std::optional<Souris> Noyau::position_souris() {
  try {
    return adaptateur_.position_souris();
  } catch (const std::exception&) {
    return std::nullopt;
  }
}

ResultatCapture Noyau::capturer_ecran(std::int64_t ecran, std::int64_t delai) {
  // Waits before the displays are listed, so a layout changed during the delay is the one used.
  _attendre(delai, dormir_);
  try {
    const auto saisisseur = saisisseur_();
    const auto moniteurs = saisisseur->moniteurs();
    const auto dernier = static_cast<std::int64_t>(moniteurs.size()) - 1;
    // With three entries, dernier is 2: asking for 2 gives 2, while 5 or -1 gives 1.
    const auto indice = static_cast<std::size_t>(ecran >= 0 && ecran <= dernier ? ecran : 1);
    // Reached with an empty list, or with only the whole desktop when another entry was asked for.
    // Thrown inside the try, it gives the fallback its chance too.
    if (indice >= moniteurs.size()) throw ErreurSaisisseur("Aucun écran détecté.");
    const Zone& zone = moniteurs[indice];
    Image image = en_rgb(saisisseur->saisir(zone));
    // Computed before the image is moved into the result.
    const double rapport = echelle(image.largeur, zone.largeur);
    ResultatCapture resultat{std::move(image), rapport, source_ecran(indice, zone)};
    resultat.ecran_saisi = static_cast<std::int64_t>(indice);
    return resultat;
  } catch (const ErreurSaisisseur&) {
    auto secours = adaptateur_.capturer_plein_secours();
    if (!secours) throw;
    // The fallback image has no known display, so ecran_saisi stays empty and the scale is 1.0.
    return ResultatCapture{std::move(*secours), 1.0, "Bureau (Wayland)"};
  }
}

std::optional<bool> Noyau::autorisation_ecran() { return adaptateur_.autorisation_ecran(); }

std::optional<bool> Noyau::demander_autorisation_ecran() { return adaptateur_.demander_autorisation_ecran(); }

Image Noyau::saisir_zone(const Zone& zone) { return en_rgb(saisisseur_()->saisir(zone)); }

Image Noyau::saisir_en_serie(const Zone& zone) {
  std::optional<Saisie> saisie = saisisseur_()->saisir_en_serie(zone);
  if (!saisie) throw ErreurCapture(std::string(MESSAGE_SANS_SERIE));
  return en_rgb(std::move(*saisie));
}

bool Noyau::molette_disponible() { return adaptateur_.molette_disponible(); }

void Noyau::tourner_molette(const Zone& zone, int crans) { adaptateur_.tourner_molette(zone, crans); }

// Defined here because its message is in core.hpp, which itself includes the adapter's header.
void Adaptateur::tourner_molette(const Zone&, int) { throw ErreurCapture(std::string(MESSAGE_SANS_MOLETTE)); }

bool Noyau::oublier_refus_capture() { return adaptateur_.oublier_refus_capture(); }

std::vector<Fenetre> Noyau::lister_fenetres() { return adaptateur_.lister_fenetres(); }

ResultatCapture Noyau::capturer_fenetre(std::int64_t fenetre_id, std::int64_t delai) {
  const auto fenetres = adaptateur_.lister_fenetres();
  const auto trouvee =
      std::find_if(fenetres.begin(), fenetres.end(), [&](const Fenetre& f) { return f.id == fenetre_id; });
  // Checked before the delay, so an unknown id fails at once and not after the wait.
  if (trouvee == fenetres.end()) throw CaptureIntrouvable(std::string(MESSAGE_FENETRE_INTROUVABLE));
  _attendre(delai, dormir_);
  Image image = adaptateur_.capturer_fenetre(*trouvee);
  const double rapport = echelle(image.largeur, trouvee->largeur);
  return ResultatCapture{std::move(image), rapport, source_fenetre(*trouvee)};
}

Image Noyau::apercu_fenetre(std::int64_t fenetre_id) {
  const auto fenetres = adaptateur_.lister_fenetres();
  const auto trouvee =
      std::find_if(fenetres.begin(), fenetres.end(), [&](const Fenetre& f) { return f.id == fenetre_id; });
  if (trouvee == fenetres.end()) throw CaptureIntrouvable(std::string(MESSAGE_FENETRE_INTROUVABLE));
  return adaptateur_.apercu_fenetre(*trouvee);
}

ResultatCapture Noyau::capturer_choix_bureau(std::int64_t delai) {
  _attendre(delai, dormir_);
  std::optional<Image> image = adaptateur_.capturer_choix_bureau();
  if (!image) throw ErreurCapture(std::string(MESSAGE_CHOIX_BUREAU_ABSENT));
  ResultatCapture resultat{std::move(*image), 1.0, std::string(SOURCE_CHOIX_BUREAU)};
  // A display, at its logical size times a whole scale: the desktop's pictures come at the
  // display's full pixels.
  for (const Ecran& e : lister_ecrans()) {
    // The size tests come first because they keep the remainder from dividing by zero.
    if (e.id == 0 || e.largeur <= 0 || e.hauteur <= 0 || resultat.image.largeur % e.largeur != 0) continue;
    const int facteur = resultat.image.largeur / e.largeur;
    // A 3840 x 2160 image on a 1920 x 1080 display gives a factor of 2, and 1080 x 2 matches the
    // height; 3840 x 1080 would not. The match rests on size alone, and the first display that
    // fits sets the scale.
    if (facteur >= 1 && resultat.image.hauteur == e.hauteur * facteur) {
      resultat.ecran_entier = true;
      resultat.echelle = facteur;
      break;
    }
  }
  return resultat;
}

}  // namespace quillax::capture
