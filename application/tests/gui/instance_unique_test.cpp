#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTest>
#include <chrono>
#include <future>

#include "bureau/instance_unique.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

QString nomDeTest() { return QStringLiteral("quillax-test-%1").arg(QCoreApplication::applicationPid()); }

// Another launch handing over `action`: it waits for the answer, so it runs on a thread of
// its own while this one turns the event loop of the running instance.
Lancement confier(const QString& action) {
  std::future<Lancement> fin = std::async(std::launch::async, [action] {
    InstanceUnique seconde(nomDeTest());
    return seconde.devenirPremiere(action);
  });
  const bool finie =
      QTest::qWaitFor([&] { return fin.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }, 15000);
  EXPECT_TRUE(finie);
  return finie ? fin.get() : Lancement{};
}

TEST(InstanceUnique, LaSecondeReveilleLaPremiere) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere().premiere);
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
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
  EXPECT_TRUE(confier(QString(TAILLE_MAX_MESSAGE + 1, 'z')).refus) << "sans réponse, pas de succès annoncé";
  EXPECT_EQ(confier(QStringLiteral("zone")).refus, std::nullopt);
  ASSERT_EQ(actions.size(), 1);
  EXPECT_EQ(actions.first().first().toString(), "zone");
  EXPECT_EQ(reveils.size(), 0);
}

TEST(InstanceUnique, PrendLaPlaceDUnePriseAbandonnee) {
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

TEST(InstanceUnique, NomSelonLeDossierDeDonnees) {
  test::VariableTemporaire a("QUILLAX_DONNEES", "/tmp/a");
  const QString nomA = nomInstance();
  EXPECT_EQ(nomInstance(), nomA);
  test::VariableTemporaire b("QUILLAX_DONNEES", "/tmp/b");
  EXPECT_NE(nomInstance(), nomA);
  EXPECT_TRUE(nomA.startsWith("quillax-"));
}

}  // namespace
}  // namespace quillax
