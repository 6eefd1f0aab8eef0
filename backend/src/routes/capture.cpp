/*
 * Serves the permission, display, window and window preview routes. Each handler calls straight
 * into one capture core held by reference, so that core must outlive the service. The preview and
 * the forgetting of a refusal pass their exceptions to one shared function that turns capture
 * failures into JSON replies, and the scrolling routes use it too. The other handlers let
 * exceptions leave.
 */
#include "routes/capture.hpp"

#include "capture/erreurs.hpp"
#include "config/systeme.hpp"
#include "services/images.hpp"

namespace quillax::routes {

namespace {

constexpr int COTE_APERCU = 440;

// An empty optional becomes JSON null, so the client can tell "no answer" from a plain false.
Json en_json(const std::optional<bool>& reponse) { return reponse ? Json(*reponse) : Json(nullptr); }

void apercu(capture::Noyau& noyau, const Requete& requete, httplib::Response& reponse) {
  Image image;
  try {
    // Permission is demanded before the window is grabbed, within the same try, so a failure of
    // either gets the capture error reply.
    noyau.exiger_autorisation();
    image = noyau.apercu_fenetre(requete.parametre(0));
  } catch (...) {
    _reponse_erreur_capture(std::current_exception(), reponse);
    return;
  }
  // Scaling and encoding stay outside the try: their failures leave the handler without being
  // sorted as capture failures.
  reponse.set_content(images::encoder_png(images::ajuster(image, COTE_APERCU, COTE_APERCU)), "image/png");
  reponse.set_header("Cache-Control", "no-store, max-age=0");
}

}  // namespace

void _reponse_erreur_capture(std::exception_ptr echec, httplib::Response& reponse) {
  try {
    // Throwing again inside a try lets the typed handlers sort the exception. They are tried in
    // order, so the two specific types must stay ahead of ErreurCapture. The pointer must not be
    // null.
    std::rethrow_exception(echec);
  } catch (const capture::CaptureRefusee& e) {
    repondre_json(reponse, Json{{"erreur", e.what()}, {"autorisation", false}}, 403);
  } catch (const capture::CaptureIntrouvable& e) {
    repondre_json(reponse, Json{{"erreur", e.what()}}, 404);
  } catch (const capture::ErreurCapture& e) {
    repondre_json(reponse, Json{{"erreur", e.what()}}, 409);
  }
}

void installer_capture(Service& service, capture::Noyau& noyau) {
  service.get("/api/autorisations", [&noyau](const Requete&, httplib::Response& r) {
    repondre_json(r, Json{{"ecran", en_json(noyau.autorisation_ecran())},
                          {"plateforme", config::plateforme()}});
  });
  service.post("/api/autorisations/demander", [&noyau](const Requete&, httplib::Response& r) {
    repondre_json(r, Json{{"ecran", en_json(noyau.demander_autorisation_ecran())}});
  });
  service.post("/api/autorisations/oublier-refus", [&noyau](const Requete&, httplib::Response& r) {
    try {
      repondre_json(r, Json{{"oublie", noyau.oublier_refus_capture()}});
    } catch (...) {
      _reponse_erreur_capture(std::current_exception(), r);
    }
  });
  service.get("/api/ecrans", [&noyau](const Requete&, httplib::Response& r) {
    const auto ecrans = noyau.lister_ecrans();
    // The displays and the pointer are read once each, so ecran_souris is worked out from the very
    // values sent beside it.
    const auto souris = noyau.position_souris();
    Json liste = Json::array();
    for (const auto& ecran : ecrans) liste.push_back(capture::en_json(ecran));
    repondre_json(r, Json{{"ecrans", liste},
                          {"souris", capture::en_json(souris)},
                          {"ecran_souris", capture::ecran_de_la_souris(ecrans, souris)}});
  });
  service.get("/api/fenetres", [&noyau](const Requete&, httplib::Response& r) {
    Json liste = Json::array();
    for (const auto& fenetre : noyau.lister_fenetres()) liste.push_back(capture::en_json(fenetre));
    repondre_json(r, Json{{"fenetres", liste}});
  });
  service.get("/api/fenetres/<int:fid>/apercu",
              [&noyau](const Requete& q, httplib::Response& r) { apercu(noyau, q, r); });
}

}  // namespace quillax::routes
