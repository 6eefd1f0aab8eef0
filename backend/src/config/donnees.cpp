/*
 * Works out the data and export folders and creates them on the way. The location rule takes its
 * system, environment and home as arguments and touches no disk, while dossier_donnees feeds it
 * the real ones. Nothing is cached: each path request reads the environment again and makes sure
 * the folders exist.
 */
#include "config/donnees.hpp"

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

#include <cstdlib>
#include <stdexcept>

#include "base/fichiers.hpp"

namespace quillax::config {

namespace fs = std::filesystem;

namespace {

std::optional<std::string> variable(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (!valeur) return std::nullopt;
  return std::string(valeur);
}

std::optional<std::string> variable_non_vide(const LireEnv& env, const char* nom) {
  auto valeur = env(nom);
  if (valeur && valeur->empty()) return std::nullopt;
  return valeur;
}

}  // namespace

// An override in QUILLAX_DONNEES is taken whole. Otherwise, with home /home/u and no
// XDG_DATA_HOME, the last rule gives /home/u/.local/share/quillax.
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

// The environment goes first, so HOME can redirect the folder; the account database serves when it
// is unset or empty.
fs::path dossier_maison() {
  if (auto maison = variable(systeme_courant() == Systeme::Windows ? "USERPROFILE" : "HOME");
      maison && !maison->empty())
    return fs::path(*maison);
#ifndef _WIN32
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

fs::path resoudre(std::string_view relatif) { return dossier_donnees() / fs::path(relatif); }

fs::path dossier_exports_defaut() {
  fs::path base;
  if (systeme_courant() == Systeme::Windows) {
    const auto profil = variable("USERPROFILE");
    base = (profil ? fs::path(*profil) : dossier_maison()) / "Pictures";
  } else {
    const fs::path maison = dossier_maison();
    // An existing Pictures folder is preferred; failing that, Images is used and created below if
    // absent.
    base = fs::is_directory(maison / "Pictures") ? maison / "Pictures" : maison / "Images";
  }
  const fs::path dossier = base / "Quillax";
  fs::create_directories(dossier);
  return dossier;
}

}  // namespace quillax::config
