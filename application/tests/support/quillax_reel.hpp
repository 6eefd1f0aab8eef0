#pragma once

#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <optional>

#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/ecran_x11.hpp"
#include "support/processus.hpp"
#include "support/trayer.hpp"

namespace quillax::test {

// The engine processes that serve this data folder, wherever they were started from.
inline QList<qint64> moteursDuDossier(const QString& dossier) {
  QList<qint64> trouves;
  const QByteArray cherche = "QUILLAX_DONNEES=" + dossier.toUtf8();
  for (const QString& nom : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs)) {
    bool nombre = false;
    const qint64 pid = nom.toLongLong(&nombre);
    if (!nombre || !vivant(pid)) continue;
    QFile commande(QStringLiteral("/proc/%1/comm").arg(pid));
    if (!commande.open(QIODevice::ReadOnly) || commande.readAll().trimmed() != "quillax-backend") continue;
    QFile environnement(QStringLiteral("/proc/%1/environ").arg(pid));
    if (environnement.open(QIODevice::ReadOnly) && environnement.readAll().split('\0').contains(cherche))
      trouves << pid;
  }
  return trouves;
}

// The texts of the journal's lines, without their time stamps.
inline QStringList textesJournal(const QString& journal) {
  QStringList textes;
  for (const QString& ligne : journal.split('\n', Qt::SkipEmptyParts)) {
    const qsizetype ou = ligne.indexOf(QStringLiteral("  "));
    textes << (ou < 0 ? ligne : ligne.mid(ou + 2));
  }
  return textes;
}

// The first of the expected lines that does not follow the previous ones in the journal.
inline std::optional<QString> premiereAbsenteDansLOrdre(const QStringList& textes, const QStringList& attendues) {
  qsizetype depuis = 0;
  for (const QString& attendue : attendues) {
    const qsizetype ou = textes.indexOf(attendue, depuis);
    if (ou < 0) return attendue;
    depuis = ou + 1;
  }
  return std::nullopt;
}

// The application's windows on the screen: the tray icon, the main window, menus.
inline QStringList fenetresQuillax() {
  return QString::fromStdString(outil({"bash", "-c", "xdotool search --onlyvisible --class '^quillax$' || true"}))
      .split('\n', Qt::SkipEmptyParts);
}

// A menu of the application shown since `avant` was taken: a new window that the window
// manager leaves alone.
inline std::optional<QRect> menuApparu(const QStringList& avant) {
  for (const QString& id : fenetresQuillax())
    if (!avant.contains(id) && horsGestionnaireX11(id)) return placeX11(id);
  return std::nullopt;
}

// The real `quillax` executable on the test's X server, run as a user would: a data folder
// and a home of its own (also set in this process, so a client here reads its token), the
// engine it starts, and its end through the tray menu.
class QuillaxReel {
 public:
  static constexpr int LIMITE_MS = 30000;

  explicit QuillaxReel(const QProcessEnvironment& ajouts = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.insert(QStringLiteral("QUILLAX_DONNEES"), donnees());
    env.insert(QStringLiteral("HOME"), maison());
    env.remove(QStringLiteral("QUILLAX_BACKEND"));
    env.insert(ajouts);
    processus_.setProcessEnvironment(env);
  }
  ~QuillaxReel() {
    if (processus_.state() != QProcess::NotRunning) {
      processus_.kill();
      processus_.waitForFinished();
    }
    for (qint64 moteur : moteursDuDossier(donnees())) kill(static_cast<pid_t>(moteur), SIGKILL);
  }
  QuillaxReel(const QuillaxReel&) = delete;
  QuillaxReel& operator=(const QuillaxReel&) = delete;

  QString donnees() const { return QString::fromStdString(donnees_.chemin().string()); }
  QString maison() const { return QString::fromStdString(maison_.chemin().string()); }
  QProcess& processus() { return processus_; }

  // Starts it and waits for its engine and its window.
  [[nodiscard]] bool demarrer() {
    processus_.start(QStringLiteral(QUILLAX_EXE), {});
    if (!processus_.waitForStarted()) return false;
    return QTest::qWaitFor(
        [&] {
          return !moteursDuDossier(donnees()).isEmpty() && test::fenetres_listees().find("Quillax") != std::string::npos;
        },
        LIMITE_MS);
  }
  QString journal() const {
    QFile fichier(donnees() + QStringLiteral("/app.log"));
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
  }
  bool attendreLigne(const QString& texte, int limiteMs = LIMITE_MS) const {
    return QTest::qWaitFor([&] { return textesJournal(journal()).contains(texte); }, limiteMs);
  }

  // Opens the tray menu with a click on the icon and clicks its last item, "Quitter Quillax";
  // true when the application then ends by itself with status 0.
  [[nodiscard]] bool quitterParLeTray() {
    QRect zone;
    if (!QTest::qWaitFor([&] { return (zone = zoneTrayer()).isValid(); }, LIMITE_MS)) return false;
    const QStringList avant = fenetresQuillax();
    cliquerX11(zone.center());
    // The menu, made again on each press, pops up once the engine has listed the displays.
    std::optional<QRect> menu;
    if (!QTest::qWaitFor([&] { return (menu = menuApparu(avant)).has_value(); }, LIMITE_MS)) return false;
    cliquerX11(QPoint(menu->center().x(), menu->bottom() - 12));
    return processus_.waitForFinished(LIMITE_MS) && processus_.exitStatus() == QProcess::NormalExit &&
           processus_.exitCode() == 0;
  }
  bool moteursPartis() const {
    return QTest::qWaitFor([&] { return moteursDuDossier(donnees()).isEmpty(); }, 5000);
  }

 private:
  DossierTemporaire donnees_;
  DossierTemporaire maison_;
  VariableTemporaire varDonnees_{"QUILLAX_DONNEES", donnees_.chemin().string()};
  VariableTemporaire varMaison_{"HOME", maison_.chemin().string()};
  QProcess processus_;
};

}  // namespace quillax::test
