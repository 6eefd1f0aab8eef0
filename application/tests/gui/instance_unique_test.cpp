/*
 * Checks that one InstanceUnique holds a name and that later launches under this name reach it.
 * Both sides go through devenirPremiere(): the first becomes the running instance, a later one
 * either wakes it or hands it an action and waits for the answer. An action passes the judge, goes
 * out as a signal, and may be followed by a notice after the verdict. Both sides share one process
 * here, so a launch that waits runs on a second thread while the test's thread turns the event
 * loop. The remaining tests cover the notice drawn from the engine's displays and the choice of
 * the name.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <chrono>
#include <future>

#include "bureau/instance_unique.hpp"
#include "bureau/repartiteur.hpp"
#include "moteur/api.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/serveur_test.hpp"

namespace quillax {
namespace {

// The process id keeps two runs on one machine apart. Within a run the tests share the name, so
// the instances of each test have to be gone before the next one begins, which their local scope
// ensures.
QString nomDeTest() { return QStringLiteral("quillax-test-%1").arg(QCoreApplication::applicationPid()); }

// Another launch handing over `action`: it waits for the answer, so it runs on a thread of
// its own while this one turns the event loop of the running instance.
Lancement confier(const QString& action) {
  // The policy is needed: a deferred task would run only at get(), and wait_for() would never
  // report it ready. The instance is created inside the task, so that it belongs to the thread
  // that uses it.
  std::future<Lancement> fin = std::async(std::launch::async, [action] {
    InstanceUnique seconde(nomDeTest());
    return seconde.devenirPremiere(action);
  });
  // A wait of zero seconds only looks at the state, so the event loop keeps turning between two
  // looks and the running instance can answer.
  const bool finie =
      QTest::qWaitFor([&] { return fin.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
  EXPECT_TRUE(finie);
  return finie ? fin.get() : Lancement{};
}

TEST(InstanceUnique, LaSecondeReveilleLaPremiere) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere().premiere);
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
  // Without an action there is no answer to wait for, so this launch can run on the test's own
  // thread; the wake-up is received afterwards, when the loop turns.
  InstanceUnique seconde(nomDeTest());
  const Lancement lancement = seconde.devenirPremiere();
  EXPECT_FALSE(lancement.premiere);
  EXPECT_FALSE(lancement.refus);
  ASSERT_TRUE(reveils.wait(5000));
  EXPECT_EQ(reveils.size(), 1);
}

TEST(InstanceUnique, LaSecondeConfieSonActionSansReveiller) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere().premiere);
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
  QSignalSpy actions(&premiere, &InstanceUnique::action);
  const Lancement lancement = confier(QStringLiteral("plein:2"));
  EXPECT_FALSE(lancement.premiere);
  EXPECT_EQ(lancement.refus, std::nullopt);
  ASSERT_EQ(actions.size(), 1) << "reçue avant la réponse";
  EXPECT_EQ(actions.first().first().toString(), "plein:2");
  // A launch without an action wakes the first instance. The single wake-up counted at the end is
  // this one, which shows that handing over "plein:2" caused none.
  InstanceUnique troisieme(nomDeTest());
  EXPECT_FALSE(troisieme.devenirPremiere().premiere);
  ASSERT_TRUE(reveils.wait(5000));
  EXPECT_EQ(actions.size(), 1);
  EXPECT_EQ(reveils.size(), 1);
}

TEST(InstanceUnique, UnMessageTropLongEstIgnore) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere().premiere);
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
  QSignalSpy actions(&premiere, &InstanceUnique::action);
  // One character over the limit. The message gets no answer, and the launch must report that as a
  // refusal; the next one shows that the instance still listens.
  EXPECT_TRUE(confier(QString(TAILLE_MAX_MESSAGE + 1, 'z')).refus) << "sans réponse, pas de succès annoncé";
  EXPECT_EQ(confier(QStringLiteral("zone")).refus, std::nullopt);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions.first().first().toString(), "zone");
  EXPECT_EQ(reveils.size(), 0);
}

TEST(InstanceUnique, PrendLaPlaceDUnePriseAbandonnee) {
  // An ordinary file with the instance's name in the temporary folder takes the place where it
  // would listen, like one left behind by a run that ended badly.
  const QString chemin = QDir::tempPath() + "/" + nomDeTest();
  {
    QFile abandonnee(chemin);
    ASSERT_TRUE(abandonnee.open(QIODevice::WriteOnly));
  }
  InstanceUnique instance(nomDeTest());
  EXPECT_TRUE(instance.devenirPremiere().premiere);
  InstanceUnique seconde(nomDeTest());
  EXPECT_FALSE(seconde.devenirPremiere().premiere) << "elle écoute bien";
}

TEST(InstanceUnique, UneActionRefuseeRevientAvecSaRaison) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere().premiere);
  // The judge returns a reason to refuse the action, or nullopt to let it go.
  premiere.definirJuge([](const QString& cle) -> std::optional<QString> {
    if (cle == QStringLiteral("zone")) return QStringLiteral("une capture est déjà en cours.");
    return std::nullopt;
  });
  QSignalSpy actions(&premiere, &InstanceUnique::action);
  const Lancement refusee = confier(QStringLiteral("zone"));
  EXPECT_FALSE(refusee.premiere);
  EXPECT_EQ(refusee.refus, QStringLiteral("une capture est déjà en cours."));
  EXPECT_EQ(actions.size(), 0) << "une action refusée ne part pas";
  EXPECT_EQ(confier(QStringLiteral("copier")).refus, std::nullopt);
  EXPECT_EQ(actions.size(), 1);
}

// The launch hears, after the verdict, what the instance found out about the action; the
// action itself does not wait for it.
TEST(InstanceUnique, UnAvisSuitLeVerdict) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere().premiere);
  premiere.definirJuge([](const QString& cle) -> std::optional<QString> {
    if (cle == QStringLiteral("zone")) return QStringLiteral("une capture est déjà en cours.");
    return std::nullopt;
  });
  QStringList demandes;
  QStringList actionsAvantAvis;
  QSignalSpy actions(&premiere, &InstanceUnique::action);
  // The notice is a task, so the instance can await it without blocking. The timer holds its own
  // copy of the promise, which therefore outlives this call; the 50 ms leave time for the action
  // to go out first.
  premiere.definirAvis([&](const QString& cle) -> Tache<std::optional<QString>> {
    demandes << cle;
    Promesse<std::optional<QString>> avis;
    // Settled later, from the event loop, once the action has gone.
    QTimer::singleShot(50, [&actionsAvantAvis, &actions, avis, cle]() mutable {
      // Notes how many actions had gone when the notice was settled: "1" for the first and "2" for
      // the second, so each action had left before its own notice.
      actionsAvantAvis << QString::number(actions.size());
      avis.tenir(cle == QStringLiteral("plein:7") ? std::optional<QString>(QStringLiteral("L'écran 7 n'existe pas."))
                                                  : std::nullopt);
    });
    return avis.tache();
  });
  const Lancement averti = confier(QStringLiteral("plein:7"));
  EXPECT_EQ(averti.refus, std::nullopt);
  EXPECT_EQ(averti.avis, QStringLiteral("L'écran 7 n'existe pas."));
  const Lancement muet = confier(QStringLiteral("plein:1"));
  EXPECT_EQ(muet.refus, std::nullopt);
  EXPECT_EQ(muet.avis, std::nullopt);
  const Lancement refuse = confier(QStringLiteral("zone"));
  EXPECT_TRUE(refuse.refus);
  EXPECT_EQ(refuse.avis, std::nullopt);
  EXPECT_EQ(demandes, (QStringList{"plein:7", "plein:1"})) << "rien à dire d'une action refusée";
  EXPECT_EQ(actionsAvantAvis, (QStringList{"1", "2"})) << "l'action part sans attendre l'avis";
}

// What a launch is told beside the verdict, from the engine's displays.
TEST(AvisAction, EcranQueLeMoteurNeListePas) {
  const std::string deuxEcrans =
      R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":3840,"hauteur":1080},)"
      R"({"id":1,"gauche":0,"haut":0,"largeur":1920,"hauteur":1080,"principal":true},)"
      R"({"id":2,"gauche":1920,"haut":0,"largeur":1920,"hauteur":1080}],"ecran_souris":2})";
  // A single entry without any size: the layout is unknown, so a numbered screen cannot be
  // declared absent.
  const std::string bureauSeul =
      R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":0,"hauteur":0,"principal":true}],"ecran_souris":0})";
  // A notice is due only for a numbered screen missing from a known layout, and it names the main
  // screen as the replacement. Screen 3 is there because the list has three entries for two
  // screens: comparing with the length of the list would let it through.
  const struct {
    const char* cas;
    ActionBureau action;
    int statut;
    std::string ecrans;
    std::optional<QString> attendu;
  } cas[] = {
      {"écran absent", {TypeAction::plein, 7}, 200, deuxEcrans,
       QStringLiteral("L'écran 7 n'existe pas: l'écran 1 sera capturé.")},
      {"écran 3 de deux", {TypeAction::plein, 3}, 200, deuxEcrans,
       QStringLiteral("L'écran 3 n'existe pas: l'écran 1 sera capturé.")},
      {"écran présent", {TypeAction::plein, 2}, 200, deuxEcrans, std::nullopt},
      {"tous les écrans", {TypeAction::plein, 0}, 200, deuxEcrans, std::nullopt},
      {"celui sous la souris", {TypeAction::plein, std::nullopt}, 200, deuxEcrans, std::nullopt},
      {"une zone", {TypeAction::zone, {}}, 200, deuxEcrans, std::nullopt},
      {"disposition inconnue", {TypeAction::plein, 2}, 200, bureauSeul, std::nullopt},
      {"moteur en panne", {TypeAction::plein, 7}, 500, R"({"erreur":"panne"})", std::nullopt},
  };
  test::ServeurTest moteur;
  ApiQuillax api(moteur.adresse());
  for (const auto& c : cas) {
    // Replaces the answer at each turn, so one server and one API object serve all the cases.
    moteur.repondre("GET", "/api/ecrans", c.statut, c.ecrans);
    EXPECT_EQ(test::attendre(avisAction(api, c.action)), c.attendu) << c.cas;
  }
}

TEST(InstanceUnique, NomSelonLeDossierDeDonnees) {
  // The name is worked out from the variable at each call: the same folder gives the same name
  // twice, and another folder gives another, so separate data folders can each have a running
  // instance.
  test::VariableTemporaire a("QUILLAX_DONNEES", "/tmp/a");
  const QString nomA = nomInstance();
  EXPECT_EQ(nomInstance(), nomA);
  test::VariableTemporaire b("QUILLAX_DONNEES", "/tmp/b");
  EXPECT_NE(nomInstance(), nomA);
  EXPECT_TRUE(nomA.startsWith("quillax-"));
}

}  // namespace
}  // namespace quillax
