/*
 * Shows the main window when none is visible, and always answers true.
 */
#include "plateforme/reponses_application.hpp"

#include "plateforme/controle_fenetre.hpp"

namespace quillax {

bool rouvrir(ControleFenetre& fenetre, bool fenetresVisibles) {
  if (!fenetresVisibles) fenetre.montrer();
  return true;
}

}  // namespace quillax
