#pragma once

#include <string>
#include <string_view>

namespace quillax {

// Bytes read as UTF-8, each byte that does not decode replaced by U+FFFD.
std::string texte_utf8(std::string_view octets);

}  // namespace quillax
