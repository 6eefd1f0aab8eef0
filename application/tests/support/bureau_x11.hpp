#pragma once

namespace quillax::test {

class Xvfb;

// The private X server of an x11 test program: one display of this size, or two side by
// side when the program is built with QUILLAX_DEUX_ECRANS.
inline constexpr int LARGEUR_ECRAN_X11 = 1280;
inline constexpr int HAUTEUR_ECRAN_X11 = 800;

Xvfb& xvfbCourant();

}  // namespace quillax::test
