#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quillax {

// The whole content of a file, or nothing when it cannot be opened.
std::optional<std::string> lire_fichier(const std::filesystem::path& chemin);

// The same, failing with `echec` followed by the path when it cannot be opened.
std::string lire_fichier(const std::filesystem::path& chemin, std::string_view echec);

}  // namespace quillax
