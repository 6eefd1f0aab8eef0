/*
 * Joins the capture service to the real screens and gives out the objects the application shares.
 * The service gets its screens as a set of functions returning plain widgets. Asking for the
 * context builds the service too, if nothing has used it yet.
 */
#include "coquille/composition.hpp"

#include "capture/service_capture.hpp"
#include "ecrans/defilement/barre_defilement.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/selecteur_fenetre/selecteur_fenetre.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "plateforme/controle_fenetre.hpp"

namespace quillax {

EcransCapture ecransCaptureReels() {
  return {[](ImageSelecteur image, OptionsZone options) -> QWidget* {
            return new EcranSelecteurZone(std::move(image), options);
          },
          [](QWidget* selecteur, std::vector<QRect> fenetres) {
            // The selector arrives as a plain widget: if it is null or of another class, the list
            // of windows is dropped.
            if (auto* ecran = qobject_cast<EcranSelecteurZone*>(selecteur)) ecran->definirFenetres(std::move(fenetres));
          },
          [](ApiQuillax& client, QWidget* parent) { return choisirFenetre(client, parent); },
          [](const Capture& capture, ApiQuillax& client) -> QWidget* { return new EcranEditeur(capture, client); },
          []() -> std::unique_ptr<BarreDefilement> { return std::make_unique<FenetreDefilement>(); }};
}

ServiceCapture& serviceCapture() {
  // Built at the first call, with its arguments evaluated once; later calls return the same
  // object.
  static ServiceCapture service(api(), fenetreApplication(), horlogeSysteme(), ecransCaptureReels());
  return service;
}

Contexte contexteApplication() { return {api(), backend(), serviceCapture(), fenetreApplication()}; }

}  // namespace quillax
