#include "defilement/session.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/securite.hpp"
#include "bibliotheque/copie_auto.hpp"
#include "bibliotheque/reglages.hpp"
#include "bibliotheque/stockage.hpp"
#include "capture/core.hpp"
#include "capture/erreurs.hpp"
#include "config/donnees.hpp"
#include "services/assemblage.hpp"
#include "services/images.hpp"

namespace quillax::defilement {

namespace fs = std::filesystem;
using assemblage::Lien;

namespace {

constexpr const char* DOSSIER = "defilement";
constexpr const char* ETAT = "session.json";
constexpr const char* INTROUVABLE = "Session de défilement introuvable (terminée ou annulée). Recommencez la capture.";
constexpr const char* ZONE_TROP_PETITE = "Zone trop petite pour une capture avec défilement. Tracez une zone plus grande.";
// The first step turns one notch to learn how far a notch scrolls; later ones
// aim at half the moving rows, so that consecutive grabs overlap widely.
constexpr int CRANS_DEPART = 1;
constexpr int CRANS_MAX = 10;
// Pixels have settled when two grabs this far apart are equal; a page that
// never settles is taken as it is after the last try.
constexpr auto INTERVALLE_STABLE = std::chrono::milliseconds(60);
constexpr int ESSAIS_STABLE = 25;
// While the user scrolls: the area is looked at this often for a change, for
// this long in one step, so that "Terminer" is never kept waiting; a grab still
// changing after the tries is left for the next step rather than placed half drawn.
constexpr auto INTERVALLE_MANUEL = std::chrono::milliseconds(30);
constexpr auto ATTENTE_MANUELLE = std::chrono::milliseconds(400);
constexpr auto INTERVALLE_STABLE_MANUEL = std::chrono::milliseconds(40);
constexpr int ESSAIS_STABLE_MANUEL = 10;
// Two steps in a row without new rows: the end of the page.
constexpr int ETAPES_SANS_NOUVEAU = 2;
constexpr std::int64_t HAUTEUR_DEFAUT = 30000;

// The session's folder for a client's identifier, which names a folder: only
// an identifier this engine could have made is looked up.
fs::path dossier_session(const std::string& session) {
  const bool forme = session.size() == 32 && std::all_of(session.begin(), session.end(), [](char c) {
                       return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
                     });
  const fs::path dossier = config::resoudre(DOSSIER) / (forme ? session : std::string("-"));
  std::error_code erreur;
  if (!forme || !fs::is_directory(dossier, erreur)) throw capture::CaptureIntrouvable(INTROUVABLE);
  return dossier;
}

// One request at a time on a session: a step still running holds the others.
class Verrou {
 public:
  explicit Verrou(const fs::path& dossier) : fd_(::open((dossier / "verrou").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600)) {
    if (fd_ < 0) throw capture::CaptureIntrouvable(INTROUVABLE);
    ::flock(fd_, LOCK_EX);
  }
  ~Verrou() { ::close(fd_); }
  Verrou(const Verrou&) = delete;
  Verrou& operator=(const Verrou&) = delete;

 private:
  int fd_;
};

Json en_json(const capture::Zone& z) {
  return Json{{"gauche", z.gauche}, {"haut", z.haut}, {"largeur", z.largeur}, {"hauteur", z.hauteur}};
}
capture::Zone zone_de(const Json& j) {
  return capture::Zone{j.at("gauche").get<int>(), j.at("haut").get<int>(), j.at("largeur").get<int>(),
                       j.at("hauteur").get<int>()};
}

Json en_json(const assemblage::Suivi::Etat& e) {
  const assemblage::Constat& c = e.constat;
  return Json{{"pas", e.guide.pas ? Json(*e.guide.pas) : Json(nullptr)},
              {"indice_reference", e.indice_reference},
              {"decalages", c.decalages},
              {"entete", c.entete},
              {"pied", c.pied},
              {"barre", c.barre},
              {"largeur_prise", c.largeur_prise},
              {"hauteur_prise", c.hauteur_prise},
              {"mesure", c.mesure},
              {"prises_retenues", c.prises_retenues},
              {"arret", static_cast<int>(c.arret)}};
}
assemblage::Suivi::Etat etat_de(const Json& j) {
  assemblage::Suivi::Etat e;
  if (!j.at("pas").is_null()) e.guide.pas = j.at("pas").get<int>();
  e.indice_reference = j.at("indice_reference").get<std::size_t>();
  assemblage::Constat& c = e.constat;
  c.decalages = j.at("decalages").get<std::vector<int>>();
  c.entete = j.at("entete").get<int>();
  c.pied = j.at("pied").get<int>();
  c.barre = j.at("barre").get<int>();
  c.largeur_prise = j.at("largeur_prise").get<int>();
  c.hauteur_prise = j.at("hauteur_prise").get<int>();
  c.mesure = j.at("mesure").get<bool>();
  c.prises_retenues = j.at("prises_retenues").get<std::size_t>();
  c.arret = static_cast<Lien>(j.at("arret").get<int>());
  return e;
}

// The state file, replaced whole so that a killed engine never leaves half of one.
void ecrire_etat(const fs::path& dossier, const Json& etat) {
  const fs::path provisoire = dossier / "session.json.tmp";
  {
    std::ofstream sortie(provisoire, std::ios::binary | std::ios::trunc);
    sortie << etat.dump();
    if (!sortie.flush()) throw capture::ErreurCapture("Écriture de la session de défilement impossible: disque plein ?");
  }
  fs::rename(provisoire, dossier / ETAT);
}
Json lire_etat(const fs::path& dossier) {
  const auto texte = lire_fichier(dossier / ETAT);
  if (!texte) throw capture::CaptureIntrouvable(INTROUVABLE);
  return Json::parse(*texte);
}

fs::path chemin_prise(const fs::path& dossier, std::size_t indice) {
  return dossier / ("prise_" + std::to_string(indice) + ".rgb");
}
// Grabs are kept raw: written and read again at the speed of the disk.
void ecrire_prise(const fs::path& dossier, std::size_t indice, const Image& image) {
  std::ofstream sortie(chemin_prise(dossier, indice), std::ios::binary | std::ios::trunc);
  sortie.write(reinterpret_cast<const char*>(image.octets.data()), static_cast<std::streamsize>(image.octets.size()));
  if (!sortie.flush()) throw capture::ErreurCapture("Écriture de la session de défilement impossible: disque plein ?");
}
Image lire_prise(const fs::path& dossier, std::size_t indice, const assemblage::Constat& c) {
  Image image{c.largeur_prise, c.hauteur_prise, 3, {}};
  image.octets.resize(static_cast<std::size_t>(image.largeur) * image.hauteur * 3);
  std::ifstream entree(chemin_prise(dossier, indice), std::ios::binary);
  if (!entree.read(reinterpret_cast<char*>(image.octets.data()), static_cast<std::streamsize>(image.octets.size())))
    throw capture::CaptureIntrouvable(INTROUVABLE);
  return image;
}

std::string empreinte(const Image& image) {
  return std::to_string(std::hash<std::string_view>{}(
      std::string_view(reinterpret_cast<const char*>(image.octets.data()), image.octets.size())));
}

struct Stable {
  Image image;
  bool stable;
};

// The area from `avant` on, until two grabs `intervalle` apart are equal or the tries run out.
template <typename Saisir>
Stable stabiliser(Saisir&& saisir, Image avant, std::chrono::milliseconds intervalle, int essais) {
  for (int i = 0; i < essais; ++i) {
    std::this_thread::sleep_for(intervalle);
    Image apres = saisir();
    if (apres.octets == avant.octets) return {std::move(apres), true};
    avant = std::move(apres);
  }
  return {std::move(avant), false};
}

// What the area shows once the user's scrolling has changed it and it has settled; nothing
// when it did not change within the step, or did not settle.
std::optional<Image> changement_manuel(capture::Noyau& noyau, const capture::Zone& zone, const std::string& vue) {
  const auto saisir = [&] { return noyau.saisir_en_serie(zone); };
  const auto echeance = std::chrono::steady_clock::now() + ATTENTE_MANUELLE;
  Image courante = saisir();
  while (empreinte(courante) == vue) {
    if (std::chrono::steady_clock::now() >= echeance) return std::nullopt;
    std::this_thread::sleep_for(INTERVALLE_MANUEL);
    courante = saisir();
  }
  Stable posee = stabiliser(saisir, std::move(courante), INTERVALLE_STABLE_MANUEL, ESSAIS_STABLE_MANUEL);
  if (!posee.stable) return std::nullopt;
  return std::move(posee.image);
}

std::string source_de(capture::Noyau& noyau, const capture::Zone& zone) {
  const auto ecrans = noyau.lister_ecrans();
  const std::int64_t id =
      capture::ecran_de_la_souris(ecrans, capture::Souris{zone.gauche + zone.largeur / 2, zone.haut + zone.hauteur / 2});
  for (const capture::Ecran& e : ecrans)
    if (e.id == id)
      return "Défilement · " + e.nom.value_or("Écran " + std::to_string(e.id)) + " (" + std::to_string(e.largeur) + "x" +
             std::to_string(e.hauteur) + ")";
  return "Défilement";
}

Avancement avancement(const std::string& session, const Json& etat) {
  const auto suivi = etat_de(etat.at("suivi"));
  return Avancement{session, suivi.constat.hauteur(), etat.at("prises").get<int>(), etat.at("fin").get<bool>(),
                    etat.at("message").get<std::string>()};
}

std::int64_t limite_hauteur() {
  return _entier(reglages::lire()["hauteur_defilement"], HAUTEUR_DEFAUT);
}

}  // namespace

Avancement demarrer(capture::Noyau& noyau, const Depart& depart, Mode mode) {
  if (depart.largeur < 16 || depart.hauteur < 32) throw capture::CaptureIntrouvable(ZONE_TROP_PETITE);
  if (mode == Mode::Automatique && !noyau.molette_disponible())
    throw capture::ErreurCapture(std::string(capture::MESSAGE_SANS_MOLETTE));
  noyau.exiger_autorisation();
  Image premiere = mode == Mode::Manuel ? noyau.saisir_en_serie(depart) : noyau.saisir_zone(depart);
  // The grab is clipped to the screen: the area is what was really grabbed.
  const capture::Zone zone{depart.gauche, depart.haut, premiere.largeur, premiere.hauteur};

  const std::string session = uuid_hex();
  const fs::path dossier = config::resoudre(DOSSIER) / session;
  creer_dossier_prive(config::resoudre(DOSSIER));
  creer_dossier_prive(dossier);
  assemblage::Suivi suivi;
  suivi.ajouter(premiere);
  ecrire_prise(dossier, 0, suivi.reference());
  const Json etat{{"zone", en_json(zone)},
                  {"source", source_de(noyau, zone)},
                  {"limite", limite_hauteur()},
                  {"crans", CRANS_DEPART},
                  {"suivi", en_json(suivi.etat())},
                  {"sans_nouveau", 0},
                  {"vue", empreinte(premiere)},
                  {"prises", 1},
                  {"fin", false},
                  {"message", ""}};
  ecrire_etat(dossier, etat);
  return avancement(session, etat);
}

Avancement etape(capture::Noyau& noyau, const std::string& session, Mode mode) {
  const fs::path dossier = dossier_session(session);
  const Verrou verrou(dossier);
  Json etat = lire_etat(dossier);
  if (etat.at("fin").get<bool>()) return avancement(session, etat);

  const capture::Zone zone = zone_de(etat.at("zone"));
  const int crans = etat.at("crans").get<int>();
  auto avant = etat_de(etat.at("suivi"));
  // The distance a step of the wheel scrolls, once learnt, is kept across manual steps.
  const std::optional<int> pas = avant.guide.pas;
  const bool manuel = mode == Mode::Manuel;
  avant.guide = manuel ? assemblage::Guide::manuel() : assemblage::Guide(pas);

  Image prise;
  if (manuel) {
    std::optional<Image> changee = changement_manuel(noyau, zone, etat.at("vue").get<std::string>());
    if (!changee) return avancement(session, etat);
    prise = std::move(*changee);
    etat["vue"] = empreinte(prise);
  } else {
    noyau.tourner_molette(zone, crans);
    const auto saisir = [&] { return noyau.saisir_zone(zone); };
    prise = stabiliser(saisir, saisir(), INTERVALLE_STABLE, ESSAIS_STABLE).image;
  }
  auto suivi = assemblage::Suivi::reprendre(avant, lire_prise(dossier, avant.indice_reference, avant.constat));
  const bool placee = suivi.ajouter(std::move(prise));
  etat["prises"] = etat.at("prises").get<int>() + 1;
  const auto garder = [&](assemblage::Suivi::Etat nouvel, std::optional<int> appris) {
    nouvel.guide = assemblage::Guide(appris);
    etat["suivi"] = en_json(nouvel);
  };

  if (!placee) {
    etat["fin"] = true;
    etat["message"] = std::string(assemblage::message_arret(suivi.constat().arret));
    garder(suivi.etat(), pas);
  } else if (const auto& c = *suivi.dernier();
             c.lien == Lien::Identique || c.lien == Lien::Remonte || c.decalage == 0) {
    // Only the engine's scrolling can tell the end of the page: the user may still be scrolling back.
    const int sans_nouveau = manuel ? 0 : etat.at("sans_nouveau").get<int>() + 1;
    etat["sans_nouveau"] = sans_nouveau;
    etat["fin"] = sans_nouveau >= ETAPES_SANS_NOUVEAU;
    garder(suivi.etat(), pas);
  } else if (suivi.constat().hauteur() > etat.at("limite").get<int>()) {
    // The page as it stood before this grab, which would pass the limit.
    etat["fin"] = true;
    etat["message"] = "Hauteur maximale atteinte (" + std::to_string(etat.at("limite").get<int>()) +
                      " pixels): la capture s'arrête là. Relevez la limite dans les réglages pour une page plus longue.";
  } else {
    const auto nouvel = suivi.etat();
    ecrire_prise(dossier, nouvel.indice_reference, suivi.reference());
    std::optional<int> appris = pas;
    if (!manuel && !pas) {
      // How far one notch scrolls, from the first automatic step; then steps of about
      // half the rows that move.
      const int mobiles = zone.hauteur - c.entete - c.pied;
      const int par_cran = std::max(1, c.decalage / crans);
      const int suivants = std::clamp(mobiles / 2 / par_cran, 1, CRANS_MAX);
      etat["crans"] = suivants;
      appris = suivants * par_cran;
    }
    etat["sans_nouveau"] = 0;
    garder(nouvel, appris);
  }
  ecrire_etat(dossier, etat);
  return avancement(session, etat);
}

Image apercu(const std::string& session, int largeur) {
  const fs::path dossier = dossier_session(session);
  const Verrou verrou(dossier);
  const auto suivi = etat_de(lire_etat(dossier).at("suivi"));
  // The latest grab is the page's bottom, where it grows: composing the whole page at every
  // step would cost more than the step itself on a tall page.
  const Image derniere = lire_prise(dossier, suivi.indice_reference, suivi.constat);
  return images::ajuster(derniere, largeur, derniere.hauteur);
}

db::Fiche terminer(const std::string& session, std::string& message) {
  const fs::path dossier = dossier_session(session);
  std::optional<db::Fiche> fiche;
  {
    const Verrou verrou(dossier);
    const Json etat = lire_etat(dossier);
    const auto suivi = etat_de(etat.at("suivi"));
    const Image page =
        assemblage::composer([&](std::size_t i) { return lire_prise(dossier, i, suivi.constat); }, suivi.constat);
    fiche = _enregistrer_image(page, "defilement", 1.0, etat.at("source").get<std::string>());
    message = etat.at("message").get<std::string>();
  }
  std::error_code erreur;
  fs::remove_all(dossier, erreur);
  copie_automatique(*fiche);
  return *fiche;
}

bool annuler(const std::string& session) {
  fs::path dossier;
  try {
    dossier = dossier_session(session);
  } catch (const capture::CaptureIntrouvable&) {
    return false;
  }
  {
    const Verrou verrou(dossier);
  }
  std::error_code erreur;
  fs::remove_all(dossier, erreur);
  return !erreur;
}

void purger() {
  std::error_code erreur;
  fs::remove_all(config::resoudre(DOSSIER), erreur);
}

}  // namespace quillax::defilement
