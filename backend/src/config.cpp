/*
 * Answers where the engine listens, where its data lies and which values its settings may take.
 * Host and port are read from the environment on first use and then kept, whereas folders are
 * worked out again at each call. Data paths go through dossier_donnees, which creates the folders
 * as it goes, so merely asking for a path writes to the disk. The token is made on first need
 * inside that folder, and setting values are checked against one static table.
 */
#include "config.hpp"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <system_error>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/securite.hpp"

namespace quillax::config {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view CHOIX_THEME[] = {"systeme", "clair", "sombre"};
constexpr std::string_view CHOIX_FORMAT[] = {"png", "jpg", "webp"};
constexpr std::string_view CHOIX_BINAIRE[] = {"0", "1"};
constexpr std::string_view CHOIX_APRES[] = {"editeur", "copier"};

// A default is returned as it stands when a value is refused, so it must itself lie in its row's
// domain, as "92" does within 1 to 100. Rows hold views of the choice arrays, which must therefore
// stay static.
const Reglage TABLE_REGLAGES[] = {
    {"theme", "systeme", CHOIX_THEME, std::nullopt},
    {"format_defaut", "png", CHOIX_FORMAT, std::nullopt},
    {"qualite", "92", {}, std::pair<std::int64_t, std::int64_t>{1, 100}},
    {"dossier_export", "", {}, std::nullopt},
    {"copie_auto", "0", CHOIX_BINAIRE, std::nullopt},
    {"apres_capture", "editeur", CHOIX_APRES, std::nullopt},
    {"ajuster_selection", "0", CHOIX_BINAIRE, std::nullopt},
    {"limite_historique", "200", {}, std::pair<std::int64_t, std::int64_t>{1, 5000}},
    {"ocr_langues", "fra+eng", {}, std::nullopt},
    {"ollama_url", "http://127.0.0.1:11434", {}, std::nullopt},
    {"ollama_modele", "llava", {}, std::nullopt},
    {"cirrano_url", "", {}, std::nullopt},
    {"cirrano_route", "/api/fichiers", {}, std::nullopt},
    {"cirrano_jeton", "", {}, std::nullopt},
};

std::optional<std::string> variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (!valeur) return std::nullopt;
  return std::string(valeur);
}

// An empty variable counts as unset, so a blank override falls through to the next rule.
std::optional<std::string> variable_non_vide(const LireEnv& env, const char* nom) {
  auto valeur = env(nom);
  if (valeur && valeur->empty()) return std::nullopt;
  return valeur;
}

// A JSON string loses its quotes and anything else becomes its JSON text: 1 and "1" both give "1",
// while true gives "true", which no choice list holds.
std::string texte_de(const Json& valeur) {
  if (valeur.is_string()) return valeur.get<std::string>();
  return valeur.dump();
}

// Written under a private name with owner-only rights, then linked into place:
// the token is never readable by others nor seen half written.
void creer_fichier_jeton(const fs::path& chemin) {
  // mkstemp replaces the six X in place. The draft sits beside the final file because a hard link
  // cannot cross file systems.
  std::string modele = (chemin.parent_path() / ".jeton-XXXXXX").string();
  const int fd = mkstemp(modele.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Création du jeton impossible");
  fchmod(fd, S_IRUSR | S_IWUSR);
  const std::string jeton = hex_aleatoire(16);
  const bool ecrit = write(fd, jeton.data(), jeton.size()) == static_cast<ssize_t>(jeton.size());
  close(fd);
  // link does not replace an existing file. EEXIST counts as success: another caller published its
  // token first, and jeton_local then reads that one.
  const bool lie = ecrit && (link(modele.c_str(), chemin.c_str()) == 0 || errno == EEXIST);
  // Saved before unlink, which may overwrite errno.
  const int erreur = errno;
  unlink(modele.c_str());
  if (!lie) throw std::system_error(erreur, std::generic_category(), "Création du jeton impossible");
}

}  // namespace

const std::string& HOTE() {
  static const std::string hote = variable("QUILLAX_HOTE").value_or("127.0.0.1");
  return hote;
}

// A throw leaves the static uninitialised, so the next call reads the variable again.
int PORT() {
  static const int port = [] {
    const auto texte = variable("QUILLAX_PORT");
    if (!texte) return 5097;
    const std::string propre = rogner(*texte);
    std::size_t lu = 0;
    int valeur = 0;
    try {
      valeur = std::stoi(propre, &lu, 10);
    } catch (const std::exception&) {
      lu = 0;
    }
    // stoi stops at the first character it cannot use: "80a" gives 80 with lu at 2 for 3
    // characters, and is refused. Empty text needs its own test, since lu and the size are then
    // both 0.
    if (propre.empty() || lu != propre.size())
      throw std::runtime_error("QUILLAX_PORT doit être un nombre entier: \"" + *texte + "\"");
    return valeur;
  }();
  return port;
}

std::span<const Reglage> REGLAGES_DEFAUT() { return TABLE_REGLAGES; }

const Reglage* trouver_reglage(std::string_view cle) {
  for (const Reglage& r : TABLE_REGLAGES)
    if (r.cle == cle) return &r;
  return nullptr;
}

// An unknown key throws, but a bad value does not: it gives the default or the nearest bound.
// Choices are tested first, so a row with both would ignore its bounds.
std::string normaliser_reglage(std::string_view cle, const Json& valeur) {
  const Reglage* reglage = trouver_reglage(cle);
  if (!reglage) throw std::invalid_argument("Réglage inconnu: " + std::string(cle));
  const std::string texte = rogner(texte_de(valeur));
  if (!reglage->choix.empty()) {
    for (std::string_view choix : reglage->choix)
      if (texte == choix) return texte;
    return std::string(reglage->defaut);
  }
  if (reglage->bornes) {
    const auto nombre = lire_decimal(texte);
    if (!nombre || !std::isfinite(*nombre)) return std::string(reglage->defaut);
    const auto [bas, haut] = *reglage->bornes;
    const double tronque = std::trunc(*nombre);
    // Clamped as doubles before the cast, which is undefined for a value outside the integer's
    // range. For qualite, 92.7 gives "92", 0.5 truncates to 0 and gives "1", and 250 gives "100".
    if (tronque <= static_cast<double>(bas)) return std::to_string(bas);
    if (tronque >= static_cast<double>(haut)) return std::to_string(haut);
    return std::to_string(static_cast<std::int64_t>(tronque));
  }
  return texte;
}

Systeme systeme_courant() {
#if defined(__APPLE__)
  return Systeme::MacOS;
#elif defined(_WIN32)
  return Systeme::Windows;
#else
  return Systeme::Autre;
#endif
}

std::string_view plateforme() {
  switch (systeme_courant()) {
    case Systeme::MacOS: return "darwin";
    case Systeme::Windows: return "win32";
    case Systeme::Autre: break;
  }
  return "linux";
}

// QUILLAX_DONNEES wins on every system and is used whole, with no folder name added.
fs::path emplacement_donnees(Systeme systeme, const LireEnv& env, const fs::path& maison) {
  if (auto choisi = variable_non_vide(env, "QUILLAX_DONNEES")) return fs::path(*choisi);
  switch (systeme) {
    case Systeme::MacOS:
      return maison / "Library" / "Application Support" / "Quillax";
    case Systeme::Windows: {
      const auto appdata = env("APPDATA");
      return (appdata ? fs::path(*appdata) : maison) / "Quillax";
    }
    case Systeme::Autre:
      break;
  }
  const auto xdg = variable_non_vide(env, "XDG_DATA_HOME");
  return (xdg ? fs::path(*xdg) : maison / ".local" / "share") / "quillax";
}

fs::path dossier_maison() {
  if (auto maison = variable(systeme_courant() == Systeme::Windows ? "USERPROFILE" : "HOME");
      maison && !maison->empty())
    return fs::path(*maison);
#ifndef _WIN32
  // With HOME unset or empty, the account database gives the folder.
  if (const passwd* compte = getpwuid(getuid()); compte && compte->pw_dir) return fs::path(compte->pw_dir);
#endif
  throw std::runtime_error("Dossier personnel introuvable.");
}

fs::path dossier_donnees() {
  const fs::path dossier = emplacement_donnees(systeme_courant(), variable, dossier_maison());
  creer_dossier_prive(dossier);
  creer_dossier_prive(dossier / "captures");
  creer_dossier_prive(dossier / "vignettes");
  return dossier;
}

fs::path chemin_base() { return dossier_donnees() / "quillax.db"; }

// A relative path is required: joining an absolute one would drop the data folder.
fs::path resoudre(std::string_view relatif) { return dossier_donnees() / fs::path(relatif); }

fs::path dossier_exports_defaut() {
  fs::path base;
  if (systeme_courant() == Systeme::Windows) {
    const auto profil = variable("USERPROFILE");
    base = (profil ? fs::path(*profil) : dossier_maison()) / "Pictures";
  } else {
    const fs::path maison = dossier_maison();
    base = fs::is_directory(maison / "Pictures") ? maison / "Pictures" : maison / "Images";
  }
  const fs::path dossier = base / "Quillax";
  fs::create_directories(dossier);
  return dossier;
}

// The token is read back from the file even just after its creation, so callers that raced to
// create it agree on the one that was linked.
std::string jeton_local() {
  const fs::path chemin = dossier_donnees() / "jeton.txt";
  if (!fs::exists(chemin)) creer_fichier_jeton(chemin);
  return rogner(lire_fichier(chemin, "Lecture impossible: "));
}

}  // namespace quillax::config
