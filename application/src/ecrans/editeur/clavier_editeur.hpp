#pragma once

#include <functional>

#include "ecrans/editeur/modele_editeur.hpp"

class QKeyEvent;

namespace quillax {

// What the editor's keys start beyond the model.
struct ActionsClavier {
  std::function<void()> copier;
  std::function<void()> enregistrer;
};

// The editor's shortcuts, on key presses only: Delete or Backspace, Escape, and with Cmd or
// Ctrl held Z (Shift: redo), C (when nothing is selected) and S. Whether the key was used;
// an unused key goes on to the rest of the application.
bool _surTouche(ModeleEditeur& modele, const ActionsClavier& actions, const QKeyEvent* evenement);

}  // namespace quillax
