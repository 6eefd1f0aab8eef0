#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quillax::cirrano {

inline constexpr std::string_view ROUTE_DEFAUT = "/api/fichiers";
inline constexpr std::chrono::seconds DELAI{60};

struct Resultat {
  bool disponible = true;
  std::string lien;
  std::string message;
};

Json en_json(const Resultat& resultat);

// The name a capture is uploaded under: "quillax_" and the start of its uuid.
std::string nom_televerse(const std::string& uuid);

// Uploads the file `chemin` as `nom`. Throws only when the file cannot be
// read; every failure of the exchange is answered in the result.
Resultat televerser(const std::filesystem::path& chemin, const std::string& url, const std::string& route,
                    const std::string& jeton, const std::string& nom, std::chrono::milliseconds delai = DELAI);

}  // namespace quillax::cirrano
