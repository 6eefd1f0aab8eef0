#pragma once

#include <optional>

#include "moteur/api.hpp"
#include "moteur/modeles.hpp"
#include "noyau/tache.hpp"

class QWidget;

namespace quillax {

// Lets the user pick the window to capture in a modal dialog over `parent`; nothing when the
// dialog closes without a choice.
Tache<std::optional<Fenetre>> choisirFenetre(ApiQuillax& api, QWidget* parent);

}  // namespace quillax
