/*
 * Puts the engine's routes together behind one token check. Each request meets the guard first;
 * when it returns true it has already written the 401 reply. Accepted requests are noted as
 * activity and go on to their handler. The capture, library and scrolling routes share the one
 * core passed in, which must outlive the service.
 */
#include "routes/table.hpp"

#include "base/securite.hpp"
#include "config/jeton.hpp"
#include "config/systeme.hpp"
#include "http/activite.hpp"
#include "routes/bibliotheque.hpp"
#include "routes/capture.hpp"
#include "routes/defilement.hpp"
#include "routes/edition.hpp"
#include "routes/integrations.hpp"
#include "version_moteur.hpp"

namespace quillax::app {

namespace {

constexpr const char* ROUTE_SANTE = "/api/sante";
constexpr const char* EN_TETE_JETON = "X-Quillax-Jeton";

}  // namespace

bool verifier_jeton(const httplib::Request& requete, httplib::Response& reponse) {
  // Leaves before the token is read and before activity is noted, so health polling never counts
  // as use.
  if (requete.path == ROUTE_SANTE) return false;
  const std::string donne = requete.get_header_value(EN_TETE_JETON);
  // Asked for on each request rather than kept from startup.
  const std::string attendu = config::jeton_local();
  // An emptied token file must not open the engine to requests without a token.
  if (attendu.empty() || !egal_temps_constant(donne, attendu)) {
    repondre_json(reponse, Json{{"erreur", "Jeton local manquant ou invalide."}}, 401);
    return true;
  }
  // Reached only with a valid token, so refused requests are not noted.
  http::noter_requete();
  return false;
}

Json sante() {
  return Json{{"ok", true}, {"nom", "Quillax"}, {"version", config::VERSION}, {"plateforme", config::plateforme()}};
}

void installer(Service& service, capture::Noyau& noyau) {
  service.garde(verifier_jeton);
  service.get(ROUTE_SANTE, [](const Requete&, httplib::Response& r) { repondre_json(r, sante()); });
  routes::installer_capture(service, noyau);
  routes::installer_bibliotheque(service, noyau);
  routes::installer_defilement(service, noyau);
  routes::installer_edition(service);
  routes::installer_integrations(service);
}

}  // namespace quillax::app
