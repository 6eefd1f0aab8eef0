#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/image.hpp"
#include "capture/enregistrements.hpp"

namespace quillax::capture {

// A screenshot tool of the desktop, run with its arguments then the path of
// the PNG file it must write.
struct OutilSecours {
  std::string_view nom;
  std::vector<std::string_view> arguments;
};

// Tried in this order when the grabber cannot work (Wayland desktops).
const std::vector<OutilSecours>& OUTILS_SECOURS();

inline constexpr std::chrono::seconds DELAI_OUTIL_SECOURS{20};

inline constexpr std::string_view MESSAGE_AUCUN_OUTIL =
    "Aucun outil de capture disponible. Installez grim (Wayland wlroots), gnome-screenshot ou spectacle. Détail: ";

// One display whose layout cannot be told: id 0, no size, principal, no `nom`.
std::vector<Ecran> lister_ecrans_secours();

// The whole screen through the first tool on PATH that succeeds; ErreurCapture
// saying what each tool did when none does.
Image capturer_plein_secours();

// The same for one output of a Wayland desktop: grim grabs that output alone,
// the other tools the whole screen, as `sortie_seule` tells.
struct ImageSecours {
  Image image;
  bool sortie_seule = false;
};
ImageSecours capturer_sortie_secours(const std::string& sortie);

}  // namespace quillax::capture
