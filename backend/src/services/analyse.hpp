#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quillax::analyse {

inline constexpr std::string_view QUESTION_DEFAUT =
    "Décris cette capture d'écran en français: contenu principal, textes importants, et tout élément notable.";
inline constexpr std::string_view URL_DEFAUT = "http://127.0.0.1:11434";
inline constexpr std::string_view MODELE_DEFAUT = "llava";
inline constexpr std::chrono::seconds DELAI{180};

struct Resultat {
  bool disponible = true;
  std::string reponse;
  std::string message;
};

Json en_json(const Resultat& resultat);

// The image file described by the model server at `url` (or its answer to
// `question`). Throws when the file cannot be read, the address is not a
// usable web address, or a success answer is not JSON.
Resultat analyser(const std::filesystem::path& chemin, const std::string& url, const std::string& modele,
                  const std::string& question = "", std::chrono::milliseconds delai = DELAI);

}  // namespace quillax::analyse
