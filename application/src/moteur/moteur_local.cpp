/*
 * Locates the engine program and prepares the environment it is started with. One part lists
 * candidate folders in order of preference; another takes a single folder and answers with the
 * program to start, either a ready one or one built from sources found there. These lookups only
 * read the file system. Preparing the environment does change it: the temporary folder is created
 * and old leftovers are deleted.
 */
#include "moteur/moteur_local.hpp"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <filesystem>
#include <system_error>

#include "noyau/dossier_donnees.hpp"

namespace quillax {

namespace {

bool estFichier(const QString& chemin) { return QFileInfo(chemin).isFile(); }

}  // namespace

// QUILLAX_BACKEND goes first when set and not empty, so it wins over the installed engine, yet the
// usual folders still follow it as fallbacks.
QStringList candidatsPour(const EntreesCandidats& entrees) {
  QStringList candidats;
  if (entrees.variableBackend && !entrees.variableBackend->isEmpty()) candidats << *entrees.variableBackend;
  candidats << entrees.dossierExecutable + "/../Helpers" << entrees.dossierExecutable + "/moteur"
            << entrees.dossierExecutable << entrees.dossierExecutable + "/../backend"
            << entrees.dossierCourant + "/../backend";
  return candidats;
}

QString dossierExecutable() { return QCoreApplication::applicationDirPath(); }

QStringList _candidats() {
  return candidatsPour({variableEnvironnement("QUILLAX_BACKEND"), dossierExecutable(), QDir::currentPath()});
}

std::optional<QString> _binaire(const QString& dossier) {
  for (const QString& chemin : {dossier + "/" + NOM_PROGRAMME_MOTEUR, dossier + "/dist/" + NOM_PROGRAMME_MOTEUR})
    if (estFichier(chemin)) return chemin;
  return std::nullopt;
}

// The "Helpers" folder is searched with _binaire, so a "dist" subfolder counts there. Beside the
// executable only the program itself counts.
bool moteurLivreAvec(const QString& dossierExecutable) {
  return _binaire(dossierExecutable + "/../Helpers").has_value() ||
         estFichier(dossierExecutable + "/" + NOM_PROGRAMME_MOTEUR);
}

bool sourcesMoteur(const QString& dossier) {
  return estFichier(dossier + "/CMakeLists.txt") && estFichier(dossier + "/src/principal.cpp");
}

std::optional<QString> moteurConstruit(const QString& dossier, const QString& maison) {
  QStringList endroits{dossier + "/build/" + NOM_PROGRAMME_MOTEUR,
                       dossier + "/../build/backend/" + NOM_PROGRAMME_MOTEUR};
  // An empty `maison` is skipped, or the path would start at "/.cache" in the file system's root.
  if (!maison.isEmpty()) endroits << maison + "/.cache/quillax/build/backend/" + NOM_PROGRAMME_MOTEUR;
  // The first file found wins. cleanPath then folds the "..":
  // "/q/backend/../build/backend/quillax-backend" becomes "/q/build/backend/quillax-backend".
  for (const QString& chemin : endroits)
    if (estFichier(chemin)) return QDir::cleanPath(chemin);
  return std::nullopt;
}

std::optional<QString> programmeMoteur(const QString& dossier, const QString& maison) {
  if (auto programme = _binaire(dossier)) return programme;
  // The per-user build folder does not depend on `dossier`. Without this check, any unrelated
  // candidate folder would yield the engine built there.
  if (!sourcesMoteur(dossier)) return std::nullopt;
  return moteurConstruit(dossier, maison);
}

QString dossierTemporaire() { return dossierDonnees() + "/tmp"; }

// Call this before starting an engine: each entry whose name begins with "_MEI" is removed without
// checking whether it is in use.
QMap<QString, QString> _environnementMoteur() {
  namespace fs = std::filesystem;
  const QString dossier = dossierTemporaire();
  const fs::path chemin = dossier.toStdString();
  std::error_code erreur;
  fs::create_directories(chemin, erreur);
  if (erreur) return {};
  fs::directory_iterator entree(chemin, erreur);
  if (erreur) return {};
  // A failed increment turns the iterator into the end iterator, so the loop stops and the test
  // after it tells an error from a completed listing.
  for (; entree != fs::directory_iterator(); entree.increment(erreur)) {
    if (entree->path().filename().string().starts_with("_MEI")) {
      // A separate error code, so that a leftover that cannot be deleted neither ends the loop nor
      // loses the environment.
      std::error_code ignoree;
      fs::remove_all(entree->path(), ignoree);
    }
  }
  if (erreur) return {};
  // Unix programs read TMPDIR, Windows ones TEMP and TMP; setting all three serves both.
  return {{"TMPDIR", dossier}, {"TEMP", dossier}, {"TMP", dossier}};
}

}  // namespace quillax
