/*
 * Loads Qt's French texts and installs them on the application, which owns the translator.
 */
#include "coquille/traductions.hpp"

#include <QLibraryInfo>
#include <QTranslator>

#include "noyau/journal.hpp"

namespace quillax {

bool installerTraductionsQt(QCoreApplication& application) {
  auto* traducteur = new QTranslator(&application);
  const QString dossier = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  if (!traducteur->load(QStringLiteral("qtbase_fr"), dossier)) {
    journal(QStringLiteral("traductions de Qt absentes de ") + dossier + QStringLiteral(": textes de Qt en anglais"));
    delete traducteur;
    return false;
  }
  // Reached only with a loaded file; on failure the translator is deleted rather than left with
  // its parent.
  application.installTranslator(traducteur);
  return true;
}

}  // namespace quillax
