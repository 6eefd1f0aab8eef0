#pragma once

#include <QString>
#include <vector>

#include "moteur/modeles.hpp"

namespace quillax {

// One entry of the tray menu: an item with its key, a separator, or a submenu (no key).
struct ElementMenu {
  QString libelle;
  QString cle;
  std::vector<ElementMenu> sousMenu;
  bool separateur = false;
  bool operator==(const ElementMenu&) const = default;
};

// The tray menu for these real displays: "Capturer l'écran" becomes a submenu of the
// displays when there are two or more.
std::vector<ElementMenu> elementsMenuTray(const std::vector<Ecran>& reels);

}  // namespace quillax
