#pragma once

#include <optional>

#include "capture/options_zone.hpp"
#include "moteur/api.hpp"
#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

class QWidget;

namespace quillax {

// Lets the user pick the window to capture in a modal dialog over `parent`: the window chosen,
// a choice without a window when the user asked to click on it on the desktop, nothing when the
// dialog closes without a choice.
Tache<std::optional<ChoixFenetre>> choisirFenetre(ApiQuillax& api, QWidget* parent);

}  // namespace quillax
