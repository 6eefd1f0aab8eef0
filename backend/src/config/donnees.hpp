#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "config/systeme.hpp"

namespace quillax::config {

// Where the data folder lies for a system, from its environment and home folder.
using LireEnv = std::function<std::optional<std::string>(const char*)>;
std::filesystem::path emplacement_donnees(Systeme systeme, const LireEnv& env,
                                          const std::filesystem::path& maison);

std::filesystem::path dossier_maison();
std::filesystem::path dossier_donnees();
std::filesystem::path chemin_base();
std::filesystem::path resoudre(std::string_view relatif);
std::filesystem::path dossier_exports_defaut();

}  // namespace quillax::config
