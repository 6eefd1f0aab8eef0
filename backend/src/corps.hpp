#pragma once

#include <cstddef>
#include <string_view>

#include "json.hpp"

namespace quillax {

inline constexpr std::size_t TAILLE_MAX_CORPS = 268'435'456;

// A request body under the engine's conventions: empty, invalid JSON and falsy
// values give an empty object; any other value that is not an object throws.
Json lire_corps(std::string_view brut);

// Truth value of a JSON value: null, false, 0, "", [] and {} are false.
bool vrai(const Json& valeur);

}  // namespace quillax
