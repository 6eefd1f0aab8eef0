#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"

namespace quillax {

// Blanks a user may leave around a value: space, tab, line ends.
std::string rogner(std::string_view texte);

// An optional sign and at least one decimal digit, nothing else.
bool est_entier(std::string_view texte);

// A decimal number written as text ("3", "-2.5", "1e2", " 7 "); nothing for
// anything else, hexadecimal, "inf" and "nan" included.
std::optional<double> lire_decimal(std::string_view texte);

// A whole number from a JSON number or a text holding one, fraction dropped
// toward zero; nothing when it does not read or lies outside 64 bits.
std::optional<std::int64_t> entier_tolere(const Json& valeur);

// Tolerant whole number for counts, delays, identifiers and qualities.
std::int64_t _entier(const Json& valeur, std::int64_t defaut);

}  // namespace quillax
