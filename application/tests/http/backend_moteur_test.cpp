// The supervisor with the real engine: start, already running, port taken, stop, restart.
#include <signal.h>

#include "noyau/version.hpp"
#include "support/serveur_test.hpp"
#include "support/supervision.hpp"

namespace quillax {
namespace {

using test::attendre;

// Runs Backend against the real engine, either installed in the candidate folder and launched as a
// child, or started beforehand by the test. The tests that let Backend launch an engine use the
// system clock; the others use the fixture's horloge_. Start and restart results are awaited with
// attendre, while effects that arrive later, such as a log line or a process leaving, are polled
// with bientot.
class SupervisionMoteur : public test::Supervision {};

TEST_F(SupervisionMoteur, DemarreLeMoteurCommeEnfantEtLitSonJeton) {
  installer(QUILLAX_BACKEND_EXE);
  Backend& b = backend(horlogeSysteme());
  EXPECT_TRUE(attendre(b.demarrer()));
  ASSERT_NE(b.processus(), nullptr);
  EXPECT_EQ(b.processus()->arguments(),
            (QStringList{"--parent-pid", QString::number(QCoreApplication::applicationPid())}));
  EXPECT_EQ(b.processus()->workingDirectory(), QString::fromStdString(candidat().string()));
  EXPECT_EQ(b.demarrages(), 1);
  EXPECT_EQ(b.derniereErreur(), std::nullopt);
  EXPECT_TRUE(b.lanceLe().has_value());
  EXPECT_FALSE(b.portOccupe());

  // Extraction with >> stops at white space, so a line end in the file would not upset the
  // comparison with the token held by the client.
  std::ifstream fichier(env_.donnees() / "jeton.txt");
  std::string jeton;
  fichier >> jeton;
  EXPECT_EQ(api_.lireJeton(), QString::fromStdString(jeton));
  EXPECT_NO_THROW(attendre(api_.autorisationEcran())) << "le jeton lu ouvre les routes";
  const QString ligneDepart = QStringLiteral("moteur (sortie): Quillax ") + VERSION_APPLICATION;
  EXPECT_TRUE(bientot([&] { return journal().filter(ligneDepart).size() == 1; }));
}

TEST_F(SupervisionMoteur, ArreterTueLeMoteurSansRelance) {
  installer(QUILLAX_BACKEND_EXE);
  Backend& b = backend(horlogeSysteme());
  ASSERT_TRUE(attendre(b.demarrer()));
  // A QPointer turns null when the QProcess is destroyed, which separates processus() being empty
  // at once from the object really being freed later.
  QPointer<QProcess> processus = b.processus();
  b.arreter();
  EXPECT_EQ(b.processus(), nullptr);
  EXPECT_TRUE(bientot([&] { return processus.isNull(); })) << "fini puis libéré";
  // Waits out the grace after an exit, so that an exit wrongly taken for a crash would have left
  // its code, error or log line by now.
  attendre(horlogeSysteme().pause(GRACE_FIN));
  EXPECT_EQ(attendre(api_.sante()), std::nullopt);
  EXPECT_EQ(b.codeSortie(), std::nullopt);
  EXPECT_EQ(b.derniereErreur(), std::nullopt);
  EXPECT_EQ(compter(QStringLiteral("moteur terminé de lui-même, code 0")), 0);
}

TEST_F(SupervisionMoteur, MoteurDejaEnRouteRienNEstLance) {
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret());
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  // With no candidate folder there is nothing to launch: a successful start can only come from the
  // engine already answering. It still counts in demarrages(), but leaves lanceLe() empty.
  Backend b(api, {&horloge_, [] { return QStringList{}; }});
  EXPECT_TRUE(attendre(b.demarrer()));
  EXPECT_EQ(b.processus(), nullptr);
  EXPECT_EQ(b.demarrages(), 1);
  EXPECT_EQ(b.lanceLe(), std::nullopt);
}

TEST_F(SupervisionMoteur, PortPrisParUnAutreLogiciel) {
  // Both replies have status 200; one gives another name and the other gives none, so a successful
  // answer alone does not pass for the engine.
  for (const char* reponse : {R"({"nom":"Autre"})", R"({"ok":true})"}) {
    SCOPED_TRACE(reponse);
    test::ServeurTest autre;
    autre.repondre("GET", "/api/sante", 200, reponse);
    ApiQuillax api(autre.adresse());
    installer(QUILLAX_BACKEND_EXE);
    Backend b(api, {&horloge_, [this] { return QStringList{QString::fromStdString(candidat().string())}; }});
    EXPECT_FALSE(attendre(b.demarrer()));
    EXPECT_TRUE(b.portOccupe());
    EXPECT_EQ(b.derniereErreur(), "Le port 5097 est déjà utilisé par un autre logiciel sur cette machine. Fermez-le "
                                  "puis relancez Quillax.");
    EXPECT_EQ(b.processus(), nullptr);
    EXPECT_EQ(b.demarrages(), 0);
    std::filesystem::remove(candidat() / "quillax-backend");
  }
}

TEST_F(SupervisionMoteur, RedemarrerRemplaceLeProcessus) {
  installer(QUILLAX_BACKEND_EXE);
  Backend& b = backend(horlogeSysteme());
  ASSERT_TRUE(attendre(b.demarrer()));
  const qint64 ancien = b.processus()->processId();
  EXPECT_TRUE(attendre(b.redemarrer()));
  ASSERT_NE(b.processus(), nullptr);
  EXPECT_NE(b.processus()->processId(), ancien);
  EXPECT_EQ(b.demarrages(), 2);
  // Signal 0 delivers nothing and only tests whether the pid exists, which stays true until the
  // ended child has been reaped, hence the polling.
  EXPECT_TRUE(bientot([&] { return kill(static_cast<pid_t>(ancien), 0) != 0; })) << "l'ancien moteur est parti";
  EXPECT_EQ(compter(QStringLiteral("moteur relancé")), 0) << "pas une relance automatique";
}

TEST_F(SupervisionMoteur, RedemarrerNArretePasUnMoteurQuIlNAPasLance) {
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret());
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  Backend b(api, {&horloge_, [] { return QStringList{}; }});
  EXPECT_TRUE(attendre(b.redemarrer()));
  EXPECT_EQ(moteur.attendre_fin(std::chrono::milliseconds(0)), std::nullopt) << "toujours en vie";
}

}  // namespace
}  // namespace quillax
