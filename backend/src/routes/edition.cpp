/*
 * Crops, annotates, exports or copies an existing capture. Each handler first turns the route's id
 * into a record, then works from that record's final file, except that cropping prefers pixels
 * kept in memory and annotating takes its image from the request. Export settles format, quality
 * and target from the request first and the settings second, and only then converts. Cropping
 * creates a new record and may remove its source, in that order.
 */
#include "routes/edition.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <optional>

#include "base/erreurs.hpp"
#include "base/nombres.hpp"
#include "bibliotheque/copie_auto.hpp"
#include "bibliotheque/db.hpp"
#include "bibliotheque/en_attente.hpp"
#include "bibliotheque/reglages.hpp"
#include "bibliotheque/stockage.hpp"
#include "config/donnees.hpp"
#include "http/corps.hpp"
#include "routes/reponses.hpp"
#include "services/donnees_base64.hpp"
#include "services/grandes_images.hpp"
#include "services/images.hpp"
#include "services/presse_papiers.hpp"

namespace quillax::routes {

namespace fs = std::filesystem;

namespace {

fs::path developper_maison(const std::string& chemin) {
  // Only "~" alone and a leading "~/" are expanded; "~nom/x" passes unchanged. The slash is
  // dropped with the tilde, because joining a path that starts with a slash would replace the home
  // folder instead of extending it.
  if (chemin == "~") return config::dossier_maison();
  if (chemin.rfind("~/", 0) == 0) return config::dossier_maison() / chemin.substr(2);
  return fs::path(chemin);
}

void creer_dossier_export(const fs::path& dossier) {
  try {
    // A folder that already exists is not an error here, so asking for it before each export is
    // fine.
    fs::create_directories(dossier);
  } catch (const fs::filesystem_error& e) {
    echec_fichier(e, dossier);
  }
}

// The source travels with the new record so that the caller can decide its fate once the crop is
// stored.
struct Recadrage {
  db::Fiche source;
  db::Fiche nouvelle;
};

// The area, encoded alone: from the pixels kept when the selector had them shared, from the
// file otherwise. Kept pixels stay if the crop fails, for a second try.
Recadrage recadrer_et_enregistrer(const Requete& requete) {
  const db::Fiche source = _fiche_ou_404(requete.parametre(0));
  const Json corps = analyser_json(requete.brut);
  if (!corps.is_object()) throw ErreurHttp(400, ZONE_IMAGE_ATTENDUE);
  std::optional<Image> gardee = en_attente::lire(source);
  const Image image = gardee ? std::move(*gardee) : images::charger(_fichier_final(source));
  // The area is fitted to the pixels actually loaded, not to the sizes in the record. In an image
  // 100 wide, x 90 with largeur 50 gives a width of 10.
  const auto [x, y, largeur, hauteur] = zone_dans(corps, image.largeur, image.hauteur);
  // A source with no screen name, or an empty one, gives "Zone".
  const std::string ecran = source.ecran && !source.ecran->empty() ? *source.ecran : "Zone";
  return {source, _enregistrer_image(images::recadrer(image, x, y, largeur, hauteur), "zone", source.echelle, ecran)};
}

void recadrer(const Requete& requete, httplib::Response& reponse) {
  const auto [source, nouvelle] = recadrer_et_enregistrer(requete);
  // Reached only once the crop is stored, since a failure before that throws and leaves the source
  // in place. Files are removed only when the database call returns a record, so a source it
  // declines to delete keeps them.
  if (source.ephemere)
    if (const auto retiree = db::supprimer_si_ephemere(source.id)) _supprimer_fichiers(*retiree);
  copie_automatique(nouvelle);
  repondre_json(reponse, db::fiche(nouvelle), 201);
}

void annoter(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  const Json corps = requete.corps();
  const Json& donnee = membre(corps, "image");
  // The type is tested before get_ref, which throws on a mismatch. Absent, null and empty count as
  // missing; another type, such as 12, is invalid.
  if (donnee.is_null() || (donnee.is_string() && donnee.get_ref<const std::string&>().empty()))
    throw ErreurHttp(400, "Image base64 manquante.");
  if (!donnee.is_string()) throw ErreurHttp(400, "Image base64 invalide.");
  // Decoded before anything is saved, so an unreadable image leaves the record as it was.
  const Image image = _decoder_png_base64(donnee.get_ref<const std::string&>());
  repondre_json(reponse, db::fiche(_enregistrer_annotation(fiche, image, membre(corps, "annotations"))));
}

void exporter(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  const Json corps = requete.corps();
  const Json reglages = reglages::lire();

  const Json& format_donne = membre(corps, "format");
  const std::string format = images::format_export(
      format_donne.is_string() && !format_donne.get_ref<const std::string&>().empty()
          ? format_donne.get<std::string>()
          : reglages["format_defaut"].get<std::string>());
  // The request comes first, then the setting, with 92 as the fallback given to _entier. The range
  // is applied at conversion, where 250 becomes 100.
  const auto qualite = entier_tolere(membre(corps, "qualite"))
                           .value_or(_entier(reglages["qualite"], 92));

  const Json& chemin_donne = membre(corps, "chemin");
  const std::string chemin = chemin_donne.is_string() ? rogner(chemin_donne.get<std::string>()) : "";
  fs::path cible;
  if (!chemin.empty()) {
    cible = developper_maison(chemin);
    // A bare file name has no parent, and so no folder to create.
    if (cible.has_parent_path()) creer_dossier_export(cible.parent_path());
  } else {
    const std::string dossier = reglages["dossier_export"];
    const fs::path dossier_cible = dossier.empty() ? config::dossier_exports_defaut() : developper_maison(dossier);
    creer_dossier_export(dossier_cible);
    // From here an empty file holds the name on disk, and a failed conversion has to remove it.
    cible = _nom_export(format, dossier_cible);
  }
  try {
    // A named object, so that the permit lasts through the conversion; an unnamed one would end on
    // its own line.
    const images::PermisGrandeImage permis(fiche.largeur * fiche.hauteur);
    images::convertir(_fichier_final(fiche), cible, format, static_cast<int>(std::clamp<std::int64_t>(qualite, 1, 100)));
  } catch (...) {
    // Only a generated name is removed, since this request created that file; a path chosen by the
    // client may have held an earlier one. The error code keeps a failed removal from replacing
    // the exception thrown again below.
    if (chemin.empty()) {
      std::error_code ignore;
      fs::remove(cible, ignore);
    }
    throw;
  }
  repondre_json(reponse, Json{{"chemin", cible.string()}});
}

void copier(const Requete& requete, httplib::Response& reponse) {
  const db::Fiche fiche = _capture_ou_404(requete.parametre(0));
  const fs::path fichier = _fichier_final(fiche);
  {
    // A damaged file would reach the clipboard as an image nothing can paste,
    // and the clipboard's earlier content would be lost for it.
    const images::PermisGrandeImage permis(fiche.largeur * fiche.hauteur);
    // The decoded image is dropped: the call is made for the exception it throws. The enclosing
    // block gives the permit back before the clipboard is touched.
    images::charger(fichier);
  }
  try {
    // Only an unavailable clipboard is answered here, with a flag the client can test; other
    // exceptions leave the handler.
    presse_papiers::copier_image(fichier);
  } catch (const presse_papiers::PressePapiersIndisponible& e) {
    std::fprintf(stderr, "Échec: %s\n", e.what());
    repondre_json(reponse, Json{{"erreur", e.what()}, {"presse_papiers_indisponible", true}}, 500);
    return;
  }
  repondre_json(reponse, Json{{"ok", true}});
}

}  // namespace

fs::path _nom_export(std::string_view extension, const fs::path& dossier, std::optional<std::time_t> instant) {
  const std::time_t maintenant = instant.value_or(std::time(nullptr));
  std::tm local{};
  // The reentrant form fills a local struct, where localtime would share one buffer between
  // threads.
  localtime_r(&maintenant, &local);
  char horodatage[32];
  std::strftime(horodatage, sizeof horodatage, "%Y%m%d_%H%M%S", &local);
  const std::string base = std::string("quillax_") + horodatage;
  for (int compteur = 1;; ++compteur) {
    // With extension png, the first try has no suffix, the second ends in "-2.png", the third in
    // "-3.png".
    const std::string nom = base + (compteur == 1 ? "" : "-" + std::to_string(compteur)) + "." + std::string(extension);
    const fs::path chemin = dossier / nom;
    // O_EXCL makes the test and the creation one step. Checking for the file first would let two
    // exports pick the same name.
    const int fd = open(chemin.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd >= 0) {
      close(fd);
      return chemin;
    }
    // Only a taken name moves on to the next number. An error such as a missing folder would recur
    // for each name, so the loop relies on echec_fichier throwing.
    if (errno != EEXIST) echec_fichier(errno, dossier, "Export impossible: " + chemin.string());
  }
}

void installer_edition(Service& service) {
  service.post("/api/captures/<int:cid>/recadrer", recadrer);
  service.post("/api/captures/<int:cid>/annoter", annoter);
  service.post("/api/captures/<int:cid>/exporter", exporter);
  service.post("/api/captures/<int:cid>/presse-papiers", copier);
}

}  // namespace quillax::routes
