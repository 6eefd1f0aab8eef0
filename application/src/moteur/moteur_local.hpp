#pragma once

#include <QMap>
#include <QString>
#include <QStringList>
#include <optional>

namespace quillax {

inline const QString NOM_PROGRAMME_MOTEUR = QStringLiteral("quillax-backend");

// What the candidate folders are made from.
struct EntreesCandidats {
  std::optional<QString> variableBackend;  // QUILLAX_BACKEND
  QString dossierExecutable;               // resolved
  QString dossierCourant;
};

// The folders searched for the engine, in order, whether they exist or not.
QStringList candidatsPour(const EntreesCandidats& entrees);
QStringList _candidats();

// The application executable's own folder, symbolic links resolved.
QString dossierExecutable();

// The engine program in a folder: "quillax-backend", then "dist/quillax-backend".
std::optional<QString> _binaire(const QString& dossier);

// Whether the engine ships with the application run from `dossierExecutable`: in the bundle's
// "Helpers" folder, or beside the executable as a package installs it. A build tree keeps
// it in "moteur" instead, which is not shipping.
bool moteurLivreAvec(const QString& dossierExecutable);

// Whether a folder holds the engine's sources (its CMake project and entry file).
bool sourcesMoteur(const QString& dossier);

// The engine built from the sources in `dossier`: a build tree inside it, the build tree of
// its checkout, or the per-user build folder in `maison`. Never builds anything.
std::optional<QString> moteurConstruit(const QString& dossier, const QString& maison);

// The program to start for a candidate folder: its engine program, else an engine built
// from its sources.
std::optional<QString> programmeMoteur(const QString& dossier, const QString& maison);

// "tmp" in the data folder: the engine's temporary folder.
QString dossierTemporaire();

// TMPDIR, TEMP and TMP set to the temporary folder, once the "_MEI" folders that killed
// engines left there are gone; nothing when the folder cannot be made or listed.
QMap<QString, QString> _environnementMoteur();

}  // namespace quillax
