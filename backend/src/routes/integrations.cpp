/*
 * Hands one stored capture to text recognition, to a model server or to an upload, and answers
 * with the outcome as JSON. Each handler finds the record, reads the settings for that request and
 * passes on the final file. Only recognition of a whole capture writes back to the database.
 */
#include "routes/integrations.hpp"

#include "bibliotheque/db.hpp"
#include "bibliotheque/reglages.hpp"
#include "bibliotheque/stockage.hpp"
#include "routes/reponses.hpp"
#include "services/analyse.hpp"
#include "services/cirrano.hpp"
#include "services/grandes_images.hpp"
#include "services/images.hpp"
#include "services/ocr.hpp"

namespace quillax::routes {

namespace {

// The key must exist and hold a string: at throws on a missing key, get on another type.
std::string reglage(const Json& reglages, const char* cle) { return reglages.at(cle).get<std::string>(); }

bool zone_donnee(const Json& corps) {
  for (const char* nom : {"x", "y", "largeur", "hauteur"})
    if (corps.contains(nom)) return true;
  return false;
}

// The whole capture, whose text is stored in its record; or the area the
// body gives, whose text is only answered, being a part of the capture's.
void reconnaitre(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  const Json corps = requete.corps();
  const std::string langues = reglage(reglages::lire(), "ocr_langues");
  // Taken before the branch and sized for the whole capture, because even a small area needs the
  // full image loaded first.
  const images::PermisGrandeImage permis(fiche.largeur * fiche.hauteur);
  if (zone_donnee(corps)) {
    const Image image = images::charger(_fichier_final(fiche));
    const auto [x, y, largeur, hauteur] = zone_dans(corps, image.largeur, image.hauteur);
    repondre_json(reponse, ocr::en_json(ocr::extraire_texte(images::recadrer(image, x, y, largeur, hauteur), langues)));
    return;
  }
  const ocr::Resultat resultat = ocr::extraire_texte(_fichier_final(fiche), langues);
  // An empty result is answered but not stored, so it cannot overwrite text recorded earlier.
  if (!resultat.texte.empty()) db::noter_reconnaissance(fiche.id, db::ETAT_OCR_FAITE, resultat.texte);
  repondre_json(reponse, ocr::en_json(resultat));
}

void analyser(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  // Copied rather than bound by reference: a member lives only as long as its body, which no
  // variable holds here.
  const Json question = membre(requete.corps(), "question");
  const Json reglages = reglages::lire();
  repondre_json(reponse, analyse::en_json(analyse::analyser(_fichier_final(fiche), reglage(reglages, "ollama_url"),
                                                            reglage(reglages, "ollama_modele"),
                                                            question.is_string() ? question.get<std::string>() : "")));
}

void televerser(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  const Json reglages = reglages::lire();
  // The uploaded name comes from the record's uuid, not from the local file name.
  repondre_json(reponse, cirrano::en_json(cirrano::televerser(
                             _fichier_final(fiche), reglage(reglages, "cirrano_url"), reglage(reglages, "cirrano_route"),
                             reglage(reglages, "cirrano_jeton"), cirrano::nom_televerse(fiche.uuid))));
}

}  // namespace

void installer_integrations(Service& service) {
  service.post("/api/captures/<int:cid>/ocr", reconnaitre);
  service.post("/api/captures/<int:cid>/analyse", analyser);
  service.post("/api/captures/<int:cid>/cirrano", televerser);
}

}  // namespace quillax::routes
