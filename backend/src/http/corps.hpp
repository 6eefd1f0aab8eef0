#pragma once

#include <cstddef>
#include <string_view>

#include "base/json.hpp"

namespace quillax {

inline constexpr std::size_t TAILLE_MAX_CORPS = 268'435'456;
inline constexpr std::size_t PROFONDEUR_MAX_JSON = 64;

// JSON text read without exceptions: a discarded value when it is invalid or
// nested deeper than PROFONDEUR_MAX_JSON (copying or printing such a value
// back would recurse once per level).
Json analyser_json(std::string_view brut);

// A request body under the engine's conventions: empty, invalid JSON and falsy
// values give an empty object; any other value that is not an object throws.
Json lire_corps(std::string_view brut);

// Truth value of a JSON value: null, false, 0, "", [] and {} are false.
bool vrai(const Json& valeur);

}  // namespace quillax
