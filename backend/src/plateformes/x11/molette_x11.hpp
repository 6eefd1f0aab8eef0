#pragma once

#include "capture/saisisseur.hpp"

namespace quillax::capture {

// Turns the mouse wheel `crans` notches downwards at the zone's centre
// through XTest, so that the window under it scrolls, then puts the pointer
// back where it was. Throws ErreurSaisisseur when the server lacks XTest.
void tourner_molette_x11(const Zone& zone, int crans);

}  // namespace quillax::capture
