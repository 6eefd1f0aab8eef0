#pragma once

#include <chrono>
#include <optional>

#include "base/image.hpp"

namespace quillax::capture {

// How long the user has to answer the portal's dialog, when it shows one.
inline constexpr std::chrono::seconds DELAI_PORTAIL{20};

// The whole desktop through the desktop portal, its file removed when the
// portal wrote it for this request. CaptureRefusee when the user refused;
// nothing when the portal is absent, silent or failing (the reason goes to the
// engine's error output), so that the outside tools can take over.
std::optional<Image> capturer_par_portail(std::chrono::milliseconds limite = DELAI_PORTAIL);

}  // namespace quillax::capture
