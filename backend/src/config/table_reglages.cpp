/*
 * Holds the user settings in one static table and brings incoming JSON values into each key's
 * domain. A value is first turned into text, then matched against the row's choices, clamped to
 * its bounds or kept as free text. Results are text even for numbers, like the defaults.
 */
#include "config/table_reglages.hpp"

#include <cmath>
#include <stdexcept>

#include "base/nombres.hpp"

namespace quillax::config {

namespace {

constexpr std::string_view CHOIX_THEME[] = {"systeme", "clair", "sombre"};
constexpr std::string_view CHOIX_FORMAT[] = {"png", "jpg", "webp"};
constexpr std::string_view CHOIX_BINAIRE[] = {"0", "1"};
constexpr std::string_view CHOIX_APRES[] = {"editeur", "copier"};

// Defaults are returned unchecked, so each must satisfy its own row. The order of the fields is
// key, default, choices, bounds.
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
    {"ocr_auto", "1", CHOIX_BINAIRE, std::nullopt},
    {"ollama_url", "http://127.0.0.1:11434", {}, std::nullopt},
    {"ollama_modele", "llava", {}, std::nullopt},
    {"cirrano_url", "", {}, std::nullopt},
    {"cirrano_route", "/api/fichiers", {}, std::nullopt},
    {"cirrano_jeton", "", {}, std::nullopt},
    {"hauteur_defilement", "30000", {}, std::pair<std::int64_t, std::int64_t>{2000, 100000}},
};

std::string texte_de(const Json& valeur) {
  if (valeur.is_string()) return valeur.get<std::string>();
  return valeur.dump();
}

}  // namespace

std::span<const Reglage> REGLAGES_DEFAUT() { return TABLE_REGLAGES; }

// The pointer leads into the static table and stays valid; null means an unknown key.
const Reglage* trouver_reglage(std::string_view cle) {
  for (const Reglage& r : TABLE_REGLAGES)
    if (r.cle == cle) return &r;
  return nullptr;
}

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
    // Unreadable or infinite numbers give the default, not a bound.
    if (!nombre || !std::isfinite(*nombre)) return std::string(reglage->defaut);
    const auto [bas, haut] = *reglage->bornes;
    const double tronque = std::trunc(*nombre);
    // Bounds come before the cast, which a huge double would make undefined. For
    // hauteur_defilement, 1500 gives "2000" and 2500.9 gives "2500".
    if (tronque <= static_cast<double>(bas)) return std::to_string(bas);
    if (tronque >= static_cast<double>(haut)) return std::to_string(haut);
    return std::to_string(static_cast<std::int64_t>(tronque));
  }
  return texte;
}

}  // namespace quillax::config
