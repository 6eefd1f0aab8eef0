#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include "instance_unique.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

QString nomDeTest() { return QStringLiteral("quillax-test-%1").arg(QCoreApplication::applicationPid()); }

TEST(InstanceUnique, LaSecondeReveilleLaPremiere) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere());
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
  InstanceUnique seconde(nomDeTest());
  EXPECT_FALSE(seconde.devenirPremiere());
  ASSERT_TRUE(reveils.wait(5000));
  EXPECT_EQ(reveils.size(), 1);
}

TEST(InstanceUnique, LaSecondeConfieSonActionSansReveiller) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere());
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
  QSignalSpy actions(&premiere, &InstanceUnique::action);
  InstanceUnique seconde(nomDeTest());
  EXPECT_FALSE(seconde.devenirPremiere(QStringLiteral("plein:2")));
  ASSERT_TRUE(actions.wait(5000));
  EXPECT_EQ(actions.first().first().toString(), "plein:2");
  InstanceUnique troisieme(nomDeTest());
  EXPECT_FALSE(troisieme.devenirPremiere());
  ASSERT_TRUE(reveils.wait(5000));
  EXPECT_EQ(actions.size(), 1);
  EXPECT_EQ(reveils.size(), 1);
}

TEST(InstanceUnique, UnMessageTropLongEstIgnore) {
  InstanceUnique premiere(nomDeTest());
  ASSERT_TRUE(premiere.devenirPremiere());
  QSignalSpy reveils(&premiere, &InstanceUnique::reveil);
  QSignalSpy actions(&premiere, &InstanceUnique::action);
  InstanceUnique seconde(nomDeTest());
  EXPECT_FALSE(seconde.devenirPremiere(QString(TAILLE_MAX_MESSAGE + 1, 'z')));
  InstanceUnique troisieme(nomDeTest());
  EXPECT_FALSE(troisieme.devenirPremiere(QStringLiteral("zone")));
  ASSERT_TRUE(actions.wait(5000));
  EXPECT_EQ(actions.size(), 1);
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
  EXPECT_TRUE(instance.devenirPremiere());
  InstanceUnique seconde(nomDeTest());
  EXPECT_FALSE(seconde.devenirPremiere()) << "elle écoute bien";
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
