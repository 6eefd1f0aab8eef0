#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace quillax {

// n bytes from the system's secure random source, as 2n lower-case hex characters.
std::string hex_aleatoire(std::size_t octets);

// A random version 4 UUID as 32 lower-case hex characters, without dashes.
std::string uuid_hex();

// Equality whose duration depends neither on the content nor on where the texts differ.
bool egal_temps_constant(std::string_view a, std::string_view b);

}  // namespace quillax
