#pragma once

#include <QString>

#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

// What the scrolling capture can do on a desktop: under X11 the engine scrolls the window
// itself or the user does; under a Wayland compositor with a screen copy of its own (wlroots:
// sway and its kin) only the user can scroll; GNOME and KDE grab through their portal only,
// one dialog-backed call per grab, and other systems not yet: the kind is not offered there,
// for `raison`.
struct DefilementPossible {
  bool automatique = false;
  bool manuel = false;
  QString raison;  // why it is not offered at all
  bool offert() const { return manuel; }
};

// `bureauXdg`: the desktop's names as XDG_CURRENT_DESKTOP gives them ("ubuntu:GNOME").
DefilementPossible defilementPossible(Bureau bureau, const QString& bureauXdg);
DefilementPossible defilementPossible();  // on this desktop

}  // namespace quillax
