/*
 * Keeps image files on disk and their database records in step. Files are written first and the
 * record second, so a failed write leaves no new record, and a failed record step removes the
 * files that no record names before the exception goes on. Records hold relative paths, which
 * config::resoudre turns into real ones at each use. Storing a lasting capture also purges the
 * history and deletes the files of the purged records.
 */
#include "bibliotheque/stockage.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <optional>
#include <system_error>

#include "base/erreurs.hpp"
#include "base/nombres.hpp"
#include "base/securite.hpp"
#include "bibliotheque/reconnaissance_auto.hpp"
#include "bibliotheque/reglages.hpp"
#include "config/donnees.hpp"
#include "services/images.hpp"

namespace quillax {

namespace fs = std::filesystem;

db::Fiche _capture_ou_404(std::int64_t cid) {
  auto fiche = db::obtenir_capture(cid);
  if (!fiche) throw ErreurHttp(404, "Capture introuvable.");
  return *fiche;
}

fs::path _fichier_final(const db::Fiche& fiche) {
  return config::resoudre(fiche.annote() ? *fiche.fichier_annote : fiche.fichier);
}

void _supprimer_fichiers(const db::Fiche& fiche) {
  // A null pointer stands for a path the record lacks; the loop skips it, as it does an empty
  // string.
  for (const auto* relatif : {&fiche.fichier, fiche.fichier_annote ? &*fiche.fichier_annote : nullptr,
                              fiche.vignette ? &*fiche.vignette : nullptr}) {
    if (!relatif || relatif->empty()) continue;
    // With an error_code, remove reports failure without throwing, so one file that cannot be
    // deleted does not keep the next from being tried.
    std::error_code deja_absent;
    fs::remove(config::resoudre(*relatif), deja_absent);
  }
}

namespace {

// Files written for a record that does not name them (any more): nothing
// would ever delete them.
void retirer_orphelins(std::int64_t cid, const std::string& annote, const std::string& vignette) {
  std::optional<db::Fiche> actuelle;
  try {
    actuelle = db::obtenir_capture(cid);
  } catch (const std::exception&) {
    return;  // the library cannot tell: better a stray file than a missing one
  }
  std::error_code ignore;
  // An empty optional differs from any string, so an unnamed file goes. If a first annotation
  // fails at the update, the record still names its thumbnail, which stays, but not the annotated
  // image, which is deleted.
  if (!actuelle || actuelle->fichier_annote != annote) fs::remove(config::resoudre(annote), ignore);
  if (!actuelle || actuelle->vignette != vignette) fs::remove(config::resoudre(vignette), ignore);
}

// A scrolling capture's card shows the top of its page at the card's width, not a sliver of
// its whole length: its own or annotated, the thumbnail is made again from the top.
void vignette_de_page(const Image& image, const std::string& mode, const std::string& vignette) {
  // A 1200 x 9000 page gives a 1200 x 900 crop. Being taller than wide, the image always has the
  // three quarters of its width that the crop needs.
  if (mode != "defilement" || image.hauteur <= image.largeur) return;
  images::creer_vignette(images::recadrer(image, 0, 0, image.largeur, image.largeur * 3 / 4), config::resoudre(vignette));
}

}  // namespace

db::Fiche _enregistrer_image(const Image& image, const std::string& mode, double echelle,
                             const std::string& ecran, bool ephemere) {
  const std::string uuid = uuid_hex();
  const std::string fichier = "captures/" + uuid + ".png";
  const std::string vignette = "vignettes/" + uuid + ".png";
  // Keeps four decimals: 1.333333 becomes 13333 after scaling and rounding, then 1.3333.
  const double arrondie = std::round(echelle * 10000.0) / 10000.0;
  db::Fiche fiche;
  try {
    // An ephemeral capture gets no thumbnail file, though its record is still given the path.
    if (ephemere)
      images::enregistrer_png_temporaire(image, config::resoudre(fichier));
    else {
      images::enregistrer_png_et_vignette(image, config::resoudre(fichier), config::resoudre(vignette));
      vignette_de_page(image, mode, vignette);
    }
    fiche = db::inserer_capture(uuid, mode, fichier, vignette, image.largeur, image.hauteur, arrondie, ecran, ephemere);
  } catch (...) {
    // Without a record nothing would ever delete these files.
    std::error_code ignore;
    fs::remove(config::resoudre(fichier), ignore);
    fs::remove(config::resoudre(vignette), ignore);
    throw;
  }
  // Runs outside the try block, so a failure here does not delete the files of a capture already
  // recorded. The limit is 200 when the setting yields no value.
  if (!ephemere) {
    reconnaissance_auto::signaler();
    const auto limite = entier_tolere(reglages::lire()["limite_historique"]).value_or(200);
    for (const db::Fiche& retiree : db::purger_historique(limite)) _supprimer_fichiers(retiree);
  }
  return fiche;
}

namespace {

// ".{name}.XXXXXX", the temporary name an image file is written under.
bool nom_provisoire(const std::string& nom) {
  // The suffix is a dot and six characters, and the minimum of 9 adds the leading dot and one
  // character of name. In ".a.png.Xy12Z9", 13 long, index 6 is the dot and the rest must be
  // alphanumeric.
  constexpr std::size_t suffixe = 7;
  if (nom.size() < suffixe + 2 || nom.front() != '.' || nom[nom.size() - suffixe] != '.') return false;
  return std::all_of(nom.end() - suffixe + 1, nom.end(), [](unsigned char c) { return std::isalnum(c); });
}

}  // namespace

// Must not run while an image is being written: a temporary name in use looks just like an
// abandoned one.
void _retirer_provisoires() {
  for (const char* dossier : {"captures", "vignettes"}) {
    std::error_code erreur;
    // With the error_code, a missing folder gives an empty iteration instead of an exception.
    for (const auto& entree : fs::directory_iterator(config::resoudre(dossier), erreur)) {
      if (!entree.is_regular_file(erreur) || !nom_provisoire(entree.path().filename().string())) continue;
      fs::remove(entree.path(), erreur);
    }
  }
}

db::Fiche _enregistrer_annotation(const db::Fiche& fiche, const Image& image, const Json& objets) {
  const std::string annote = "captures/" + fiche.uuid + "_annote.png";
  // Reuses the recorded path, so the new thumbnail replaces the old one in place.
  const std::string vignette = fiche.vignette.value_or("vignettes/" + fiche.uuid + ".png");
  std::optional<db::Fiche> a_jour;
  try {
    images::enregistrer_png_et_vignette(image, config::resoudre(annote), config::resoudre(vignette));
    vignette_de_page(image, fiche.mode, vignette);
    // The objects are stored as JSON text, or null when there are none, and an ephemeral capture
    // becomes a lasting one.
    a_jour = db::maj_capture(fiche.id, Json{{"fichier_annote", annote},
                                            {"vignette", vignette},
                                            {"annotations", objets.is_null() ? Json() : Json(objets.dump())},
                                            {"ephemere", false}});
  } catch (...) {
    retirer_orphelins(fiche.id, annote, vignette);
    throw;
  }
  // No record came back from the update: it may have been deleted while the image was being
  // written.
  if (!a_jour) {
    retirer_orphelins(fiche.id, annote, vignette);
    throw ErreurHttp(404, "Capture introuvable.");
  }
  return *a_jour;
}

}  // namespace quillax
