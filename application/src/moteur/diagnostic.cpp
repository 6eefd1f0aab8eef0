/*
 * Builds the plain-text report that a user joins to a request for help. Gathering and writing are
 * kept apart: the coroutine fills one DonneesDiagnostic from the engine, the supervisor and the
 * application log, then rediger turns that snapshot into lines without asking anything more.
 * Values that could not be obtained are either worded as unknown or leave their line out. Masking
 * runs last, over the joined text, so that log lines and engine messages pass through it as well.
 */
#include "moteur/diagnostic.hpp"

#include <QFile>
#include <QRegularExpression>
#include <QSysInfo>

#include "noyau/version.hpp"

namespace quillax {

namespace {

struct ReglageNomme {
  const char* cle;
  const char* libelle;
};

// The order here is the order in the report. An on/off setting added here must also join the
// `binaire` test in ligneReglages, or its raw value is printed.
const ReglageNomme REGLAGES_NOMMES[] = {
    {"theme", "thème"},
    {"apres_capture", "après capture"},
    {"copie_auto", "copie automatique"},
    {"ajuster_selection", "ajustement de la zone"},
    {"limite_historique", "historique"},
    {"format_defaut", "format"},
    {"qualite", "qualité"},
    {"ocr_langues", "OCR"},
    {"ollama_modele", "modèle Ollama"},
};

// For a silent engine the exit code and the last error are independent: the error is shown even
// when no exit code is known.
QString ligneMoteur(const DonneesDiagnostic& d) {
  QString ligne = QStringLiteral("Moteur: ");
  if (!d.santeMoteur) {
    ligne += QStringLiteral("NE RÉPOND PAS");
    if (d.codeSortie) {
      ligne += QStringLiteral(" · le moteur lancé par l'application s'est terminé avec le code %1").arg(*d.codeSortie);
      if (d.termineLe) ligne += QStringLiteral(" le ") + _dateCourte(*d.termineLe);
    }
    if (d.derniereErreur && !d.derniereErreur->isEmpty()) ligne += QStringLiteral(" · ") + *d.derniereErreur;
    return ligne;
  }
  ligne += QStringLiteral("répond · v") + texteMembre(*d.santeMoteur, "version") + QStringLiteral(" · ") +
           texteMembre(*d.santeMoteur, "plateforme");
  // Both a live process and its start time are needed to say that the application launched the
  // engine. An engine that answers without them is reported as already running.
  if (d.processusVivant && d.lanceLe)
    ligne += QStringLiteral(" · lancé par l'application ") + _depuis(*d.lanceLe, d.genereLe);
  else
    ligne += QStringLiteral(" · déjà en route au démarrage de l'application");
  return ligne;
}

QString ligneAutorisation(const DonneesDiagnostic& d) {
  QString etat = QStringLiteral("inconnue (moteur muet)");
  // Two different unknowns: autorisationConnue is false when the question got no answer, while an
  // empty `autorisation` with the flag set means the engine answered without a yes or no.
  if (d.autorisationConnue)
    etat = !d.autorisation ? QStringLiteral("indéterminée")
           : *d.autorisation ? QStringLiteral("accordée")
                             : QStringLiteral("refusée");
  return QStringLiteral("Autorisation d'écran: ") + etat;
}

// Id 0 is the whole desktop and is left out of both the list and the count: ids 0, 1 and 2 give
// "Écrans: 2".
QString ligneEcrans(const std::vector<Ecran>& ecrans) {
  QStringList decrits;
  for (const Ecran& e : ecrans)
    if (e.id != 0) decrits << QStringLiteral("%1 %2x%3").arg(e.nomCourt()).arg(e.largeur).arg(e.hauteur);
  return QStringLiteral("Écrans: %1 · %2").arg(decrits.size()).arg(decrits.join(QStringLiteral(", ")));
}

QString ligneReglages(const Reglages& r) {
  QStringList entrees;
  for (const auto& [cle, libelle] : REGLAGES_NOMMES) {
    auto valeur = r.constFind(QString::fromLatin1(cle));
    // A setting the engine did not send is skipped, not shown as empty.
    if (valeur == r.constEnd()) continue;
    // These two are stored as text: "1" reads "oui" and any other value, an empty one included,
    // reads "non".
    const bool binaire = QLatin1String(cle) == QLatin1String("copie_auto") ||
                         QLatin1String(cle) == QLatin1String("ajuster_selection");
    const QString texte =
        binaire ? (*valeur == QLatin1String("1") ? QStringLiteral("oui") : QStringLiteral("non")) : *valeur;
    entrees << QString::fromUtf8(libelle) + "=" + texte;
  }
  // For the export folder and the Cirrano address the line says only whether a value is set; the
  // value itself is not written.
  const bool exportChoisi = !r.value(QStringLiteral("dossier_export")).isEmpty();
  const bool cirranoActif = !r.value(QStringLiteral("cirrano_url")).isEmpty();
  entrees << QStringLiteral("dossier d'export=") + (exportChoisi ? QStringLiteral("personnalisé") : QStringLiteral("par défaut"));
  entrees << QStringLiteral("Cirrano=") + (cirranoActif ? QStringLiteral("activé") : QStringLiteral("désactivé"));
  return QStringLiteral("Réglages: ") + entrees.join(QStringLiteral(", "));
}

// A log that cannot be opened gives an empty list, which rediger shows as "(vide)".
QStringList dernieresLignesJournal() {
  QFile fichier(dossierDonnees() + QStringLiteral("/app.log"));
  if (!fichier.open(QIODevice::ReadOnly)) return {};
  QStringList lignes = QString::fromUtf8(fichier.readAll()).split('\n');
  // Text ending in a newline splits into one empty last piece ("a\nb\n" gives "a", "b", ""). It is
  // dropped so that it does not use up one of the lines kept.
  if (!lignes.isEmpty() && lignes.last().isEmpty()) lignes.removeLast();
  // With the limit of 60, a log of 75 lines starts at index 15. One of 10 lines would give -50,
  // which the maximum brings back to 0.
  return lignes.mid(std::max<qsizetype>(0, lignes.size() - LIGNES_JOURNAL_DIAGNOSTIC));
}

QString nomSysteme() {
  switch (systemeCourant()) {
    case Systeme::macOS: return QStringLiteral("macos");
    case Systeme::windows: return QStringLiteral("windows");
    case Systeme::autre: break;
  }
  // Reached only through `autre`: the kernel's own name, such as "linux".
  return QSysInfo::kernelType().toLower();
}

}  // namespace

// A missing member becomes a JSON null and so reads "null"; the number 3 reads "3", and a string
// comes without quotes.
QString texteMembre(const Json& objet, const char* cle) {
  auto it = objet.find(cle);
  const Json valeur = it == objet.end() ? Json() : *it;
  return QString::fromStdString(valeur.is_string() ? valeur.get<std::string>() : valeur.dump());
}


QString texteSysteme() { return nomSysteme() + " " + QSysInfo::prettyProductName(); }

QString textePlateforme() { return nomSysteme() + "_" + QSysInfo::buildCpuArchitecture(); }

// The coroutine holds `api` and `backend` by reference across its suspensions, so both must
// outlive the returned task.
Tache<DonneesDiagnostic> collecter(ApiQuillax& api, const Backend& backend) {
  DonneesDiagnostic d;
  d.systeme = texteSysteme();
  d.plateforme = textePlateforme();
  d.santeMoteur = co_await api.sante();
  d.processusVivant = backend.processus() != nullptr;
  d.lanceLe = backend.lanceLe();
  d.codeSortie = backend.codeSortie();
  d.termineLe = backend.termineLe();
  d.derniereErreur = backend.derniereErreur();
  d.dernieresLignes = backend.dernieresLignes();
  // An engine that gave no health answer is not asked anything else. Otherwise each query has its
  // own try block, so that one failure does not cost the answers of the others.
  if (d.santeMoteur) {
    try {
      d.autorisation = co_await api.autorisationEcran();
      // Set only after the awaited answer has arrived: if the query throws, the flag stays false
      // and the report says the permission is unknown.
      d.autorisationConnue = true;
    } catch (...) {
    }
    try {
      d.ecrans = co_await api.ecrans();
    } catch (...) {
    }
    try {
      d.nombreCaptures = static_cast<int>((co_await api.lister(1000)).size());
    } catch (...) {
    }
    try {
      d.reglages = co_await api.lireReglages();
    } catch (...) {
    }
  }
  try {
    d.lignesJournal = dernieresLignesJournal();
  } catch (...) {
  }
  co_return d;
}

QString rediger(const DonneesDiagnostic& d) {
  QStringList lignes{
      QStringLiteral("Quillax · diagnostic"),
      QStringLiteral("Généré le ") + _dateCourte(d.genereLe),
      QStringLiteral("Application %1 · %2 · %3").arg(VERSION_APPLICATION, d.systeme, d.plateforme),
      ligneMoteur(d),
      ligneAutorisation(d),
  };
  // These three are empty when their query failed or was not made, and their line is then absent.
  // An engine with no captures still gets its line, with 0.
  if (d.ecrans) lignes << ligneEcrans(*d.ecrans);
  if (d.nombreCaptures) lignes << QStringLiteral("Captures dans l'historique: %1").arg(*d.nombreCaptures);
  if (d.reglages) lignes << ligneReglages(*d.reglages);
  lignes << QString() << QStringLiteral("Journal (dernières lignes, chemins et recherches masqués):");
  if (d.lignesJournal.isEmpty()) lignes << QStringLiteral("(vide)");
  for (const QString& ligne : d.lignesJournal) lignes << QStringLiteral("  ") + ligne;
  if (!d.dernieresLignes.isEmpty()) {
    lignes << QString() << QStringLiteral("Dernières lignes du moteur avant son arrêt:");
    for (const QString& ligne : d.dernieresLignes) lignes << QStringLiteral("  ") + ligne;
  }
  return masquer(lignes.join('\n'));
}

Tache<QString> construireDiagnostic(ApiQuillax& api, const Backend& backend) {
  co_return rediger(co_await collecter(api, backend));
}

// The value of HOME goes first because a home folder may lie outside the usual places. The
// patterns then catch the home folders of other accounts: "/home/u/notes" becomes "~/notes".
QString masquer(const QString& texte) {
  static const QRegularExpression MAC(QStringLiteral(R"(/Users/[^/\s"]+)"));
  static const QRegularExpression LINUX(QStringLiteral(R"(/home/[^/\s"]+)"));
  static const QRegularExpression WINDOWS(QStringLiteral(R"([A-Za-z]:\\Users\\[^\\\s"]+)"));
  // The first group keeps the parameter's name and the match stops at "&", so "?q=chat&limite=5"
  // becomes "?q=…&limite=5".
  static const QRegularExpression RECHERCHE(QStringLiteral(R"(([?&]q=)[^\s&"]*)"));
  // The word boundaries ask for a run of exactly 32 digits, so a longer hexadecimal run is not cut
  // in the middle.
  static const QRegularExpression JETON(QStringLiteral(R"(\b[0-9a-f]{32}\b)"));
  QString resultat = texte;
  if (auto maison = variableEnvironnement("HOME"); maison && !maison->isEmpty())
    resultat.replace(*maison, QStringLiteral("~"));
  resultat.replace(MAC, QStringLiteral("~"));
  resultat.replace(LINUX, QStringLiteral("~"));
  resultat.replace(WINDOWS, QStringLiteral("~"));
  resultat.replace(RECHERCHE, QStringLiteral("\\1…"));
  resultat.replace(JETON, QStringLiteral("<masqué>"));
  return resultat;
}

// Each unit is truncated, not rounded: 59 seconds read "à l'instant" and 119 minutes read 1 h.
// Hours run up to 47, and 48 hours become 2 j. An end earlier than the start also reads "à
// l'instant".
QString _depuis(const QDateTime& debut, const QDateTime& fin) {
  const qint64 minutes = debut.secsTo(fin) / 60;
  if (minutes < 1) return QStringLiteral("à l'instant");
  if (minutes < 60) return QStringLiteral("il y a %1 min").arg(minutes);
  const qint64 heures = minutes / 60;
  if (heures > 47) return QStringLiteral("il y a %1 j").arg(heures / 24);
  return QStringLiteral("il y a %1 h").arg(heures);
}

QString _dateCourte(const QDateTime& moment) {
  return QString::number(moment.date().year()) + moment.toString(QStringLiteral("-MM-dd HH:mm"));
}

}  // namespace quillax
