#pragma once

#include <memory>

#include "capture/saisisseur.hpp"
#include "capture/windows_systeme.hpp"

namespace quillax::capture {

// Win32 (user32, gdi32, dwmapi) for the adapter, one for the process.
SystemeWindows& systeme_windows();

// The GDI grabber: monitors in physical pixels of the virtual desktop, the
// whole desktop first, and grabs of any rectangle of it.
std::unique_ptr<Saisisseur> ouvrir_saisisseur_windows();

}  // namespace quillax::capture
