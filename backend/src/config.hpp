#pragma once

#include <array>
#include <string_view>

namespace quillax::config {

// The engine's fixed limits.
inline constexpr int DELAI_MAX = 30;
inline constexpr int COTE_VIGNETTE = 360;
inline constexpr std::array<std::string_view, 3> FORMATS_EXPORT{"png", "jpg", "webp"};

}  // namespace quillax::config
