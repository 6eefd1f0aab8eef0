#pragma once

#include <X11/Xlib.h>

#include <optional>

#include "capture/saisisseur.hpp"
#include "capture/x11_connexion.hpp"

namespace quillax::capture {

// The zone of the root window, which must lie inside it, through XGetImage.
Saisie saisir_simple(ConnexionX11& connexion, Window racine, const Zone& zone);

// The same through a shared memory segment; nothing when the server cannot
// share memory with this process (no extension, remote server, refusal).
std::optional<Saisie> saisir_partage(ConnexionX11& connexion, Window racine, const Zone& zone);

}  // namespace quillax::capture
