/*
 * Runs a scrolling capture over HTTP as a session. Starting one checks an area and a mode, then
 * answers with a progress record whose session text the step, thumbnail, finish and cancel
 * requests must send back. Nothing is kept here between requests: the state belongs to the
 * defilement functions. Handlers read the body before entering en_capture, so a malformed request
 * gets its 400 and only the capture work goes through the capture error mapping.
 */
#include "routes/defilement.hpp"

#include "base/erreurs.hpp"
#include "base/nombres.hpp"
#include "defilement/session.hpp"
#include "routes/capture.hpp"
#include "routes/reponses.hpp"
#include "services/images.hpp"

namespace quillax::routes {

namespace {

constexpr const char* ZONE_ATTENDUE = "Zone attendue: gauche, haut, largeur, hauteur.";
constexpr const char* SESSION_ATTENDUE = "Session attendue.";
constexpr const char* MODE_ATTENDU = "Mode attendu: automatique ou manuel.";
constexpr int LARGEUR_APERCU = 240;

Json en_json(const defilement::Avancement& a) {
  return Json{{"session", a.session}, {"hauteur", a.hauteur}, {"prises", a.prises}, {"fin", a.fin},
              {"message", a.message}};
}

std::string session_de(const Json& corps) {
  const Json& session = membre(corps, "session");
  // A missing member reads as null, which is not a string, so it gets the same 400 as a wrong
  // type.
  if (!session.is_string()) throw ErreurHttp(400, SESSION_ATTENDUE);
  return session.get<std::string>();
}

// Who scrolls: the engine unless the request says the user does.
defilement::Mode mode_de(const Json& corps) {
  const Json& mode = membre(corps, "mode");
  // Absent and null both mean automatic. Any other value, such as "auto" or 1, falls through to
  // the 400.
  if (mode.is_null() || mode == "automatique") return defilement::Mode::Automatique;
  if (mode == "manuel") return defilement::Mode::Manuel;
  throw ErreurHttp(400, MODE_ATTENDU);
}

// Capture failures as the capture routes answer them; anything else goes on
// to the generic error reply.
template <typename F>
void en_capture(httplib::Response& reponse, F&& travail) {
  try {
    // The work runs at once, before this returns, so the lambdas may capture the handler's locals
    // by reference.
    travail();
  } catch (...) {
    _reponse_erreur_capture(std::current_exception(), reponse);
  }
}

}  // namespace

void installer_defilement(Service& service, capture::Noyau& noyau) {
  service.post("/api/defilement", [&noyau](const Requete& requete, httplib::Response& r) {
    const Json corps = requete.corps();
    capture::Zone zone;
    // The two arrays run in parallel: noms[i] is the member that fills champs[i], so their orders
    // must match.
    int* champs[] = {&zone.gauche, &zone.haut, &zone.largeur, &zone.hauteur};
    const char* noms[] = {"gauche", "haut", "largeur", "hauteur"};
    for (int i = 0; i < 4; ++i) {
      const auto valeur = entier_tolere(membre(corps, noms[i]));
      // The limits are inclusive and tested on the wide value, before the cast to int could cut
      // it. Negative positions are accepted.
      if (!valeur || *valeur < -1'000'000 || *valeur > 1'000'000) throw ErreurHttp(400, ZONE_ATTENDUE);
      *champs[i] = static_cast<int>(*valeur);
    }
    // Read before the session starts, so a bad mode starts nothing.
    const defilement::Mode mode = mode_de(corps);
    en_capture(r, [&] { repondre_json(r, en_json(defilement::demarrer(noyau, zone, mode)), 201); });
  });
  service.post("/api/defilement/etape", [&noyau](const Requete& requete, httplib::Response& r) {
    const Json corps = requete.corps();
    const std::string session = session_de(corps);
    const defilement::Mode mode = mode_de(corps);
    en_capture(r, [&] { repondre_json(r, en_json(defilement::etape(noyau, session, mode))); });
  });
  service.post("/api/defilement/apercu", [](const Requete& requete, httplib::Response& r) {
    const Json corps = requete.corps();
    const std::string session = session_de(corps);
    // Unlike the area's members, a missing or unreadable width is no error: it becomes 240.
    const auto largeur = entier_tolere(membre(corps, "largeur")).value_or(LARGEUR_APERCU);
    en_capture(r, [&] {
      // Clamped while still 64 bits wide, then narrowed: 5000 gives 1024 and 3 gives 16.
      const Image image = defilement::apercu(session, static_cast<int>(std::clamp<std::int64_t>(largeur, 16, 1024)));
      r.set_content(images::encoder_png(image), "image/png");
      r.set_header("Cache-Control", "no-store, max-age=0");
    });
  });
  service.post("/api/defilement/terminer", [](const Requete& requete, httplib::Response& r) {
    const std::string session = session_de(requete.corps());
    en_capture(r, [&] {
      std::string message;
      // Called in its own statement, so the message is read for the reply only once terminer has
      // had it.
      const db::Fiche fiche = defilement::terminer(session, message);
      repondre_json(r, Json{{"capture", db::fiche(fiche)}, {"message", message}}, 201);
    });
  });
  service.post("/api/defilement/annuler", [](const Requete& requete, httplib::Response& r) {
    const std::string session = session_de(requete.corps());
    // Runs outside en_capture: the result goes out as ok, and an exception would not be given a
    // capture status.
    repondre_json(r, Json{{"ok", defilement::annuler(session)}});
  });
}

}  // namespace quillax::routes
