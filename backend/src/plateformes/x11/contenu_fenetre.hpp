#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <optional>

#include "capture/saisisseur.hpp"
#include "plateformes/x11/x11_connexion.hpp"

namespace quillax::capture {

// How long the window's own client may take to draw itself again once its pixels are kept
// apart: it is done when no drawing has come for `calme`, or at `limite` in any case.
struct AttenteDessin {
  std::chrono::milliseconds calme{40};
  std::chrono::milliseconds limite{300};
};

// A window's own pixels, whatever covers it: the window is redirected off screen for the
// moment of the grab (Composite), which has its client draw all of it there, then put back.
// Nothing where the server lacks Composite and Damage or the window cannot be read.
std::optional<Saisie> contenu_fenetre(ConnexionX11& connexion, Window fenetre, AttenteDessin attente = {});

}  // namespace quillax::capture
