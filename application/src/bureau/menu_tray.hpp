#pragma once

#include <QString>
#include <vector>

#include "moteur/modeles.hpp"

namespace quillax {

// One entry of the tray menu: an item with its key, a separator, or a submenu (no key). An
// item not offered here is shown disabled, `bulle` saying why.
struct ElementMenu {
  QString libelle;
  QString cle;
  std::vector<ElementMenu> sousMenu;
  bool separateur = false;
  bool actif = true;
  QString bulle;
  bool operator==(const ElementMenu&) const = default;
};

// The tray menu for these real displays: "Capturer l'écran" becomes a submenu of the
// displays when there are two or more. `defilementRefuse`: why this desktop offers no
// scrolling capture, empty where it does.
std::vector<ElementMenu> elementsMenuTray(const std::vector<Ecran>& reels, const QString& defilementRefuse = {});

}  // namespace quillax
