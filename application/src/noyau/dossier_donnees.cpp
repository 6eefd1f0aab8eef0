/*
 * Builds the data folder's path from three inputs: the system fixed at compile time, the
 * environment and the home folder. dossierDonnees gathers them and emplacementDonnees applies the
 * order of preference, reading variables only through `env`, so a caller can pass its own. Nothing
 * is cached: each call reads the environment again.
 */
#include "noyau/dossier_donnees.hpp"

#include <cstdlib>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace quillax {

namespace {

std::optional<QString> nonVide(const LireEnv& env, const char* nom) {
  auto valeur = env(nom);
  // A variable set to the empty text counts as unset, so callers go on to their next choice.
  if (valeur && valeur->isEmpty()) return std::nullopt;
  return valeur;
}

// As the engine joins paths: an empty base leaves the rest alone.
QString joindre(const QString& base, const QString& reste) { return base.isEmpty() ? reste : base + "/" + reste; }

}  // namespace

Systeme systemeCourant() {
#if defined(__APPLE__)
  return Systeme::macOS;
#elif defined(_WIN32)
  return Systeme::windows;
#else
  return Systeme::autre;
#endif
}

std::optional<QString> variableEnvironnement(const char* nom) {
  const char* valeur = std::getenv(nom);
  if (!valeur) return std::nullopt;
  return QString::fromLocal8Bit(valeur);
}

QString emplacementDonnees(Systeme systeme, const LireEnv& env, const QString& maison) {
  if (auto choisi = nonVide(env, "QUILLAX_DONNEES")) return *choisi;
  switch (systeme) {
    case Systeme::macOS:
      return maison + "/Library/Application Support/Quillax";
    case Systeme::windows:
      // Only an unset APPDATA falls back on the home; one set but empty gives the relative path
      // "Quillax".
      return joindre(env("APPDATA").value_or(maison), "Quillax");
    case Systeme::autre:
      break;
  }
  // With home "/home/a" and no XDG_DATA_HOME, the result is "/home/a/.local/share/quillax".
  if (auto xdg = nonVide(env, "XDG_DATA_HOME")) return joindre(*xdg, "quillax");
  return joindre(maison, ".local/share/quillax");
}

QString dossierMaison() {
  const Systeme systeme = systemeCourant();
  auto maison = nonVide(variableEnvironnement, systeme == Systeme::windows ? "USERPROFILE" : "HOME");
  if (maison) return *maison;
#ifndef _WIN32
  // The engine falls back on the account's home too; macOS keeps the empty text.
  if (systeme == Systeme::autre)
    if (const passwd* compte = getpwuid(getuid()); compte && compte->pw_dir)
      return QString::fromLocal8Bit(compte->pw_dir);
#endif
  return {};
}

QString dossierDonnees() { return emplacementDonnees(systemeCourant(), variableEnvironnement, dossierMaison()); }

}  // namespace quillax
