#pragma once

#include <string>
#include <string_view>

#include "base/image.hpp"

namespace quillax {

// The bytes of Base64 text, with or without a data address prefix; 400
// "Image base64 invalide." when the text is not strict Base64.
std::string _octets_base64(std::string_view donnee);
// The same bytes decoded as an image.
Image _decoder_png_base64(std::string_view donnee);

}  // namespace quillax
