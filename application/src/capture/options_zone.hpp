#pragma once

#include <QRect>
#include <QSize>
#include <optional>
#include <vector>

#include "moteur/modeles.hpp"

namespace quillax {

// How the area selector behaves, read from the settings once per capture.
struct OptionsZone {
  // `ajuster_selection` at "1": the selection stays after its drag, to be adjusted and confirmed.
  bool ajuster = false;
  // The window picker's step on the desktop: no area is drawn, a click on a window closes the
  // selector with that window's bounds in the picture, Escape goes back to the list.
  bool cliquerFenetre = false;
};

// What the window picker's list answers: the window chosen, or none when the user asked to
// click on it on the desktop instead.
struct ChoixFenetre {
  std::optional<Fenetre> fenetre;
};

// The windows over a display's picture, topmost first (windows whose place in the stack is
// unknown come last, in list order): their desktop bounds moved onto the picture of the display
// at `bornes` (desktop units), which is `image` pixels large, and clipped to it. Windows outside
// the picture are left out.
struct FenetreDansLImage {
  Fenetre fenetre;
  QRect rectangle;
};
std::vector<FenetreDansLImage> fenetresDansLImage(const std::vector<Fenetre>& fenetres, QRect bornes, QSize image);
// Their rectangles alone, in the same order.
std::vector<QRect> rectangles(const std::vector<FenetreDansLImage>& fenetres);

}  // namespace quillax
