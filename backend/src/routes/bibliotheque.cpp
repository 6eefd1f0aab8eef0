/*
 * Serves the capture library and the settings over HTTP. Handlers read the request, call the
 * capture core, the image store or the database, and answer with JSON or a PNG; bad input and
 * missing records are thrown as ErreurHttp. Failures of the grab itself are instead turned into a
 * reply inside capturer. New captures, whether grabbed or imported, are stored before their record
 * is sent back.
 */
#include "routes/bibliotheque.hpp"

#include <algorithm>
#include <utility>

#include "base/erreurs.hpp"
#include "base/nombres.hpp"
#include "bibliotheque/copie_auto.hpp"
#include "bibliotheque/db.hpp"
#include "bibliotheque/reglages.hpp"
#include "bibliotheque/stockage.hpp"
#include "config/donnees.hpp"
#include "http/corps.hpp"
#include "memoire.hpp"
#include "routes/capture.hpp"
#include "routes/reponses.hpp"
#include "services/donnees_base64.hpp"
#include "services/grandes_images.hpp"
#include "services/images.hpp"

namespace quillax::routes {

namespace {

Json liste(const std::vector<db::Fiche>& fiches) {
  Json resultat = Json::array();
  for (const auto& f : fiches) resultat.push_back(db::fiche(f));
  return resultat;
}

// Other types become their JSON text: 3 gives "3" and null gives "null", so an option that is null
// simply fails a comparison instead of throwing.
std::string texte(const Json& valeur) { return valeur.is_string() ? valeur.get<std::string>() : valeur.dump(); }

void capturer(capture::Noyau& noyau, const Requete& requete, httplib::Response& reponse) {
  const Json corps = requete.corps();
  const Json& mode_donne = membre(corps, "mode");
  // Null is tested first because texte would turn it into "null", which the check below refuses as
  // an unknown mode.
  const std::string mode = mode_donne.is_null() ? "plein" : texte(mode_donne);
  if (mode != "plein" && mode != "fenetre")
    throw ErreurHttp(400, "Mode inconnu: " + mode + " (plein ou fenetre).");
  const auto delai = _entier(membre(corps, "delai"), 0);
  const bool ephemere = vrai(membre(corps, "ephemere"));

  capture::ResultatCapture resultat;
  // Covers only the authorisation and the grab. Errors in the body's fields read above are thrown
  // outside it and do not pass through the capture error reply.
  try {
    noyau.exiger_autorisation();
    // "bureau" counts only in window mode; in "plein" mode it is ignored.
    if (mode == "fenetre" && vrai(membre(corps, "bureau")))
      resultat = noyau.capturer_choix_bureau(delai);
    else
      resultat = mode == "fenetre" ? noyau.capturer_fenetre(_entier(membre(corps, "fenetre"), 0), delai)
                                   : noyau.capturer_ecran(_entier(membre(corps, "ecran"), 1), delai);
  } catch (...) {
    _reponse_erreur_capture(std::current_exception(), reponse);
    return;
  }
  // A window request can end in a grab of a whole screen; it is then filed as "plein", whatever
  // the caller asked for.
  const std::string mode_stocke = resultat.ecran_entier ? "plein" : mode;
  // The area selector takes the raw pixels: no PNG of the whole display on its road.
  if (ephemere && texte(membre(corps, "pixels")) == "partages") {
    const SaisiePartagee saisie =
        _enregistrer_saisie_partagee(resultat.image, mode_stocke, resultat.echelle, resultat.source);
    Json reponse_json = db::fiche(saisie.fiche);
    // The pixels may be absent even on this path; the reply then carries the record alone, and the
    // caller has to cope without them.
    if (saisie.pixels) reponse_json["pixels"] = pixels_partages::en_json(*saisie.pixels);
    // Stored: the grab's memory serves the next one.
    rendre_tampon(std::move(resultat.image.octets));
    repondre_json(reponse, reponse_json, 201);
    return;
  }
  const db::Fiche fiche = _enregistrer_image(resultat.image, mode_stocke, resultat.echelle, resultat.source, ephemere);
  // The buffer is given away only after the image is stored. From here resultat.image.octets must
  // not be read, while ecran_saisi below is still valid.
  rendre_tampon(std::move(resultat.image.octets));
  // Ephemeral captures are left out of the automatic copy.
  if (!ephemere) copie_automatique(fiche);
  Json reponse_fiche = db::fiche(fiche);
  // Not part of the record: tells the caller which display was grabbed, which differs from the
  // one asked for when that one does not exist.
  if (resultat.ecran_saisi) reponse_fiche["ecran_saisi"] = *resultat.ecran_saisi;
  repondre_json(reponse, reponse_fiche, 201);
}

void importer(const Requete& requete, httplib::Response& reponse) {
  // Declared outside the branches because octets is only a view: it points into the uploaded part
  // or into this string, which must live until decoding is done.
  std::string depuis_base64;
  std::string_view octets;
  if (const auto* fichier = requete.partie("fichier")) {
    octets = fichier->content;
  } else {
    const Json corps = requete.corps();
    const Json& donnee = membre(corps, "image");
    if (!vrai(donnee)) throw ErreurHttp(400, "Fournissez un fichier ou une image base64.");
    depuis_base64 = _octets_base64(texte(donnee));
    octets = depuis_base64;
  }
  // Taken before decoding and held until the function returns, so that decoding and storing both
  // happen under the permit.
  const images::PermisGrandeImage permis(images::pixels(octets));
  const Image image = images::decoder(octets);
  repondre_json(reponse, db::fiche(_enregistrer_image(image, "import", 1.0, "Import")), 201);
}

void lister(const Requete& requete, httplib::Response& reponse) {
  const auto& http = requete.http;
  const Json limite_donnee = http.has_param("limite") ? Json(http.get_param_value("limite")) : Json();
  // A limit of 0 or -5 is raised to 1; 200 is the fallback for an absent parameter.
  const auto limite = std::max<std::int64_t>(1, _entier(limite_donnee, 200));
  const std::string q = rogner(http.get_param_value("q"));
  repondre_json(reponse, Json{{"captures", liste(db::lister_captures(limite, false, q))}});
}

void derniere(const Requete&, httplib::Response& reponse) {
  const auto fiche = db::derniere_capture();
  if (!fiche) throw ErreurHttp(404, "Aucune capture pour l'instant.");
  repondre_json(reponse, db::fiche(*fiche));
}

void image(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  // Only the exact value "brute" selects the stored file; an absent or different value gives the
  // final one.
  const bool brute = requete.http.get_param_value("version") == "brute";
  repondre_png(reponse, brute ? config::resoudre(fiche.fichier) : _fichier_final(fiche));
}

void vignette(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  // A record without a thumbnail serves its full image instead.
  repondre_png(reponse, config::resoudre(fiche.vignette.value_or(fiche.fichier)));
}

void epingler(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  const Json voulu = membre(requete.corps(), "epingle");
  // Without "epingle" the request flips the current state, so sending it twice restores the first
  // one; an explicit value gives the same result however often it is sent.
  const bool epingle = voulu.is_null() ? !fiche.epingle : vrai(voulu);
  const auto a_jour = db::maj_capture(fiche.id, Json{{"epingle", epingle}});
  // The record was found above but may have been deleted by another request in between.
  if (!a_jour) throw ErreurHttp(404, "Capture introuvable.");
  repondre_json(reponse, db::fiche(*a_jour));
}

void supprimer(const Requete& requete, httplib::Response& reponse) {
  const auto fiche = db::supprimer_capture(requete.parametre(0));
  if (!fiche) throw ErreurHttp(404, "Capture introuvable.");
  // The files go after the record, whose returned copy tells which ones to remove; an unknown id
  // stops above with no file touched.
  _supprimer_fichiers(*fiche);
  repondre_json(reponse, Json{{"ok", true}});
}

}  // namespace

void installer_bibliotheque(Service& service, capture::Noyau& noyau) {
  // The core is captured by reference and used on each request, so it must outlive the service.
  service.post("/api/captures", [&noyau](const Requete& q, httplib::Response& r) { capturer(noyau, q, r); });
  service.post("/api/captures/importer", importer);
  service.get("/api/captures", lister);
  service.get("/api/captures/derniere", derniere);
  service.get("/api/captures/<int:cid>", [](const Requete& q, httplib::Response& r) {
    repondre_json(r, db::fiche(_capture_ou_404(q.parametre(0))));
  });
  service.get("/api/captures/<int:cid>/image", image);
  service.get("/api/captures/<int:cid>/vignette", vignette);
  service.post("/api/captures/<int:cid>/epingler", epingler);
  service.del("/api/captures/<int:cid>", supprimer);
  service.get("/api/reglages", [](const Requete&, httplib::Response& r) { repondre_json(r, reglages::lire()); });
  service.put("/api/reglages", [](const Requete& q, httplib::Response& r) {
    repondre_json(r, reglages::ecrire(q.corps()));
  });
}

}  // namespace quillax::routes
