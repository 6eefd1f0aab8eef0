#pragma once

#include <QString>
#include <functional>

#include "ecrans/editeur/modele_editeur.hpp"
#include "plateforme/raccourcis_affiches.hpp"

class QKeyEvent;

namespace quillax {

// What the editor's keys start beyond the model.
struct ActionsClavier {
  std::function<void()> copier;
  std::function<void()> enregistrer;
};

// The editor's shortcuts, on key presses only: Delete or Backspace, Escape, and with Cmd or
// Ctrl held Z (Shift: redo), Y (redo, off macOS), C (when nothing is selected) and S. Whether
// the key was used; an unused key goes on to the rest of the application.
bool _surTouche(ModeleEditeur& modele, const ActionsClavier& actions, const QKeyEvent* evenement);

// The undo and redo buttons' tooltips, with this desktop's names of the keys.
QString _bulleAnnuler(Bureau bureau);
QString _bulleRetablir(Bureau bureau);

}  // namespace quillax
