#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

#include "moteur/api.hpp"
#include "moteur/modeles.hpp"
#include "moteur/superviseur.hpp"
#include "noyau/tache.hpp"

namespace quillax {

inline constexpr int LIGNES_JOURNAL_DIAGNOSTIC = 60;

// One snapshot of what a request for help needs.
struct DonneesDiagnostic {
  QDateTime genereLe = QDateTime::currentDateTime();
  QString systeme;
  QString plateforme;
  std::optional<Json> santeMoteur;
  bool processusVivant = false;
  std::optional<QDateTime> lanceLe;
  std::optional<int> codeSortie;
  std::optional<QDateTime> termineLe;
  std::optional<QString> derniereErreur;
  QStringList dernieresLignes;
  std::optional<bool> autorisation;
  bool autorisationConnue = false;
  std::optional<std::vector<Ecran>> ecrans;
  std::optional<int> nombreCaptures;
  std::optional<Reglages> reglages;
  QStringList lignesJournal;
};

// The system's lower-case identifier and version, and the build's system and processor.
QString texteSysteme();
QString textePlateforme();

// Never fails: a query that fails leaves its field at its default.
Tache<DonneesDiagnostic> collecter(ApiQuillax& api, const Backend& backend);
QString rediger(const DonneesDiagnostic& donnees);
Tache<QString> construireDiagnostic(ApiQuillax& api, const Backend& backend);

// Home folders, search queries and 32-digit identifiers replaced.
QString masquer(const QString& texte);
// A member of an engine answer as text: a string as it is, anything else as JSON.
QString texteMembre(const Json& objet, const char* cle);
QString _depuis(const QDateTime& debut, const QDateTime& fin);
QString _dateCourte(const QDateTime& moment);

}  // namespace quillax
