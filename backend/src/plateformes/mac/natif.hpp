#pragma once

#include <memory>

#include "capture/mac_systeme.hpp"
#include "capture/saisisseur.hpp"

namespace quillax::capture {

// CoreGraphics, AppKit, temporary files and outside tools for the adapter,
// one for the process.
SystemeMac& systeme_mac();

// The CoreGraphics grabber: displays in points, the main one first and the
// box around them all before it; grabs in physical pixels.
std::unique_ptr<Saisisseur> ouvrir_saisisseur_mac();

}  // namespace quillax::capture
