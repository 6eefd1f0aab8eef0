#pragma once

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "capture/saisisseur.hpp"
#include "plateformes/x11/x11_connexion.hpp"

#include <cstdint>
#include <memory>
#include <vector>

namespace quillax::capture {

// XDestroyImage is a macro: it needs a function object to own an image.
struct DetruireImage {
  void operator()(XImage* image) const { XDestroyImage(image); }
};
using ImageX = std::unique_ptr<XImage, DetruireImage>;

// The zone of the root window, which must lie inside it, through XGetImage.
Saisie saisir_simple(ConnexionX11& connexion, Window racine, const Zone& zone);

// The pixels of an image received from the server, as BGRx rows of image.width * 4 bytes added
// at the end of `cible`. Appending into reserved room spares zeroing a buffer about to be
// overwritten: 33 MB for a 4K display.
void ajouter_bgrx(XImage& image, std::vector<std::uint8_t>& cible);

}  // namespace quillax::capture
