#pragma once

#include <QRect>
#include <QSize>
#include <vector>

#include "moteur/modeles.hpp"

namespace quillax {

// How the area selector behaves, read from the settings once per capture.
struct OptionsZone {
  // `ajuster_selection` at "1": the selection stays after its drag, to be adjusted and confirmed.
  bool ajuster = false;
};

// The windows over a display's picture, topmost first (windows whose place in the stack is
// unknown come last, in list order): their desktop bounds moved onto the picture of the display
// at `bornes` (desktop units), which is `image` pixels large, and clipped to it. Windows outside
// the picture are left out.
std::vector<QRect> fenetresDansLImage(const std::vector<Fenetre>& fenetres, QRect bornes, QSize image);

}  // namespace quillax
