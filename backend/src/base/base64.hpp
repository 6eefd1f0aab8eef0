#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quillax {

// Strict standard Base64: only the alphabet, "=" only to complete the last
// group, nothing after it; no blanks or line breaks. Nothing when the text breaks a rule.
std::optional<std::string> decoder_base64_strict(std::string_view texte);

std::string encoder_base64(std::string_view octets);

}  // namespace quillax
