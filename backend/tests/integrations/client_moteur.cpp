/*
 * Sends HTTP requests to a running engine, each through a new client with the token read from
 * disk. The plain calls return the result as it is, while importer() and regler() check the
 * status, then parse the body or throw.
 */
#include "integrations/client_moteur.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

#include "base/base64.hpp"
#include "base/nombres.hpp"

namespace quillax::test {

// Only a reference to the engine is kept, so it must outlive this object.
ClientMoteur::ClientMoteur(const Moteur& moteur, std::filesystem::path donnees)
    : moteur_(moteur), donnees_(std::move(donnees)) {}

httplib::Headers ClientMoteur::jeton() const {
  // Read on each call, so the file need only exist by the first request.
  std::ifstream flux(donnees_ / "jeton.txt");
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  return {{"X-Quillax-Jeton", rogner(contenu.str())}};
}

httplib::Client ClientMoteur::client() const {
  auto c = moteur_.client();
  c.set_read_timeout(std::chrono::seconds(120));
  return c;
}

httplib::Result ClientMoteur::get(const std::string& chemin) const { return client().Get(chemin, jeton()); }

httplib::Result ClientMoteur::post(const std::string& chemin, const std::string& corps) const {
  return client().Post(chemin, jeton(), corps, "application/json");
}

httplib::Result ClientMoteur::put(const std::string& chemin, const Json& corps) const {
  return client().Put(chemin, jeton(), corps.dump(), "application/json");
}

httplib::Result ClientMoteur::supprimer(const std::string& chemin) const { return client().Delete(chemin, jeton()); }

Json ClientMoteur::importer(const std::string& png) const {
  auto r = post("/api/captures/importer", Json{{"image", encoder_base64(png)}}.dump());
  // An empty r means no response came: the message then carries the transport error, otherwise the
  // body of the refusal.
  if (!r || r->status != 201) throw std::runtime_error("import refusé: " + (r ? r->body : httplib::to_string(r.error())));
  return Json::parse(r->body);
}

Json ClientMoteur::regler(const Json& reglages) const {
  auto r = put("/api/reglages", reglages);
  if (!r || r->status != 200) throw std::runtime_error("réglages refusés: " + (r ? r->body : httplib::to_string(r.error())));
  return Json::parse(r->body);
}

}  // namespace quillax::test
