#pragma once

#include <string>

#include "wayland/session_sway.hpp"

namespace quillax::test {

// The headless sway the test program's QApplication runs on; nullptr when sway
// could not start, with the reason in raisonSansWayland().
SessionSway* swayCourant();
const std::string& raisonSansWayland();

}  // namespace quillax::test
