#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "version_moteur.hpp"

namespace quillax::config {

// Listening address and port, from QUILLAX_HOTE and QUILLAX_PORT, read once.
// PORT() throws std::runtime_error when QUILLAX_PORT is not a whole number.
const std::string& HOTE();
int PORT();

inline constexpr int DELAI_MAX = 30;
inline constexpr int COTE_VIGNETTE = 360;
inline constexpr std::array<std::string_view, 3> FORMATS_EXPORT{"png", "jpg", "webp"};

// One row per user setting: key, default and domain. A row with choices is a
// choice key, a row with bounds a bounded whole number, any other free text.
struct Reglage {
  std::string_view cle;
  std::string_view defaut;
  std::span<const std::string_view> choix;
  std::optional<std::pair<std::int64_t, std::int64_t>> bornes;
};

std::span<const Reglage> REGLAGES_DEFAUT();
const Reglage* trouver_reglage(std::string_view cle);

// The value brought back into the key's domain; cle must be a setting key.
std::string normaliser_reglage(std::string_view cle, const Json& valeur);

enum class Systeme { MacOS, Windows, Autre };
Systeme systeme_courant();
std::string_view plateforme();  // "darwin", "win32" or "linux"

// Where the data folder lies for a system, from its environment and home folder.
using LireEnv = std::function<std::optional<std::string>(const char*)>;
std::filesystem::path emplacement_donnees(Systeme systeme, const LireEnv& env,
                                          const std::filesystem::path& maison);

std::filesystem::path dossier_maison();
std::filesystem::path dossier_donnees();
std::filesystem::path chemin_base();
std::filesystem::path resoudre(std::string_view relatif);
std::filesystem::path dossier_exports_defaut();

// The local access token; the token file is created on first use and read on every call.
std::string jeton_local();

}  // namespace quillax::config
