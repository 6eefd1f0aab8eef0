/*
 * Connects the application's shared objects to the screens. ecransCaptureReels returns functions
 * that open the real screens, and contexteApplication bundles references to the shared objects.
 */
#include "contexte.hpp"

#include "ecrans/editeur.hpp"
#include "ecrans/selecteur_fenetre.hpp"
#include "ecrans/selecteur_zone.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "service_capture.hpp"

namespace quillax {

EcransCapture ecransCaptureReels() {
  return {[](QByteArray image, bool selectionAuto) -> QWidget* {
            return new EcranSelecteurZone(std::move(image), selectionAuto);
          },
          [](ApiQuillax& client, QWidget* parent) { return choisirFenetre(client, parent); },
          [](const Capture& capture, ApiQuillax& client) -> QWidget* { return new EcranEditeur(capture, client); }};
}

ServiceCapture& serviceCapture() {
  // Built on the first call, then shared by all callers for the rest of the program.
  static ServiceCapture service(api(), fenetreApplication());
  return service;
}

// The clock is not listed, so it takes its default, horlogeSysteme().
Contexte contexteApplication() { return {api(), backend(), serviceCapture(), fenetreApplication()}; }

}  // namespace quillax
