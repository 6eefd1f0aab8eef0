#pragma once

#include <string>
#include <string_view>

namespace quillax::windows {

// Between the engine's UTF-8 and the system's UTF-16; what does not convert
// becomes U+FFFD.
std::string utf8(std::wstring_view texte);
std::wstring utf16(std::string_view texte);

}  // namespace quillax::windows
