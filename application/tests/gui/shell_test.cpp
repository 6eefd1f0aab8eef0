// The quillax executable itself, on the application's fixed port: one instance, the engine
// as its child, brought back when killed, gone soon after the application.
#include <gtest/gtest.h>
#include <signal.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <filesystem>
#include <optional>

#include "moteur/api.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/processus.hpp"

namespace quillax {
namespace {

using test::attendre;

using test::enfants;
using test::vivant;

// Runs real processes on a real port, so the fixture keeps hold of what it starts: two application
// processes and the pids of the engines seen, which TearDown stops even when an assertion ends the
// test early.
class Executable : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(env_.donnees());
    // An engine already answering on that port would satisfy the later health check in place of
    // the one launched here, so the test stops before it starts a process.
    ASSERT_EQ(attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre pour ce test";
  }
  void TearDown() override {
    // The applications go first: a live one would start its engine again after the kill below. An
    // engine can outlive a parent killed outright, hence the list of pids.
    for (QProcess* p : {&premiere_, &seconde_})
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    for (qint64 pid : moteurs_)
      if (vivant(pid)) kill(static_cast<pid_t>(pid), SIGKILL);
  }
  void lancer(QProcess& processus) {
    QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
    environnement.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // A value inherited from the shell that runs the tests must not reach the application.
    environnement.remove(QStringLiteral("QUILLAX_BACKEND"));
    processus.setProcessEnvironment(environnement);
    processus.start(QString::fromUtf8(QUILLAX_EXE), {});
  }
  // The engine the application started, once the startup screen has asked it for the
  // permission, its last step (the engine logs each request it serves).
  std::optional<qint64> moteurQuiRepond() {
    std::optional<qint64> trouve;
    const bool repond = QTest::qWaitFor(
        [&] {
          // A child process alone does not prove that the engine is serving; the logged 200 does.
          // After 20 s without both, the wait gives up and the result is empty.
          const auto liste = enfants(premiere_.processId());
          if (liste.isEmpty() || !journal().contains("\"GET /api/autorisations\" 200")) return false;
          trouve = liste.first();
          return true;
        },
        20000);
    if (!repond) return std::nullopt;
    moteurs_ << *trouve;
    return trouve;
  }
  QString journal() const {
    QFile fichier(QString::fromStdString((env_.donnees() / "app.log").string()));
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
  }
  // The two spaces before and the line end after make the text match a complete message, so a
  // longer line that merely contains it is not counted.
  qsizetype lignesJournal(const QString& texte) const { return journal().count("  " + texte + "\n"); }

  test::EnvironnementIsole env_;
  ApiQuillax api_;
  QProcess premiere_;
  QProcess seconde_;
  QList<qint64> moteurs_;
};

TEST_F(Executable, UneInstanceLeMoteurEnfantRevientEtPartAvecElle) {
  lancer(premiere_);
  const auto moteur = moteurQuiRepond();
  ASSERT_TRUE(moteur.has_value());
  EXPECT_EQ(lignesJournal(QStringLiteral("démarrage de l'application")), 1);

  lancer(seconde_);
  ASSERT_TRUE(seconde_.waitForFinished(10000));
  EXPECT_EQ(seconde_.exitCode(), 0);
  EXPECT_EQ(premiere_.state(), QProcess::Running);
  EXPECT_EQ(lignesJournal(QStringLiteral("démarrage de l'application")), 1) << "la seconde n'a rien démarré";

  // SIGKILL cannot be caught, so the engine has no chance to restart itself: the relaunch has to
  // come from the application.
  kill(static_cast<pid_t>(*moteur), SIGKILL);
  ASSERT_TRUE(QTest::qWaitFor([&] { return lignesJournal(QStringLiteral("moteur relancé")) == 1; }, 20000))
      << journal().toStdString();
  EXPECT_EQ(lignesJournal(QStringLiteral("moteur: relance dans 1 s (essai 1)")), 1);
  // One child with a new pid means that the dead engine was replaced, not doubled. The pid is
  // recorded at once so that TearDown can reach it if a later check fails.
  const QList<qint64> relances = enfants(premiere_.processId());
  ASSERT_EQ(relances.size(), 1);
  const qint64 relance = relances.first();
  moteurs_ << relance;
  EXPECT_NE(relance, *moteur);
  EXPECT_TRUE(attendre(api_.sante()).has_value());

  // A polite request to quit, unlike the kill in TearDown, so the application can run its own
  // shutdown before the engine's pid is watched.
  premiere_.terminate();
  ASSERT_TRUE(premiere_.waitForFinished(10000));
  EXPECT_TRUE(QTest::qWaitFor([&] { return !vivant(relance); }, 10000)) << "le moteur part avec l'application";
}

}  // namespace
}  // namespace quillax
