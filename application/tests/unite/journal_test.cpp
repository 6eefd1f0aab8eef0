/*
 * Exercises the log file of an isolated data folder, then the condition that turns the autotest
 * mode on. The log tests write through journal(), reread app.log from disk and split each line
 * into its timestamp and its text with a shared expression. The fixture creates the folder first,
 * because an entry logged while the folder is absent is dropped.
 */
#include <gtest/gtest.h>

#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <filesystem>
#include <fstream>

#include "coquille/autotest.hpp"
#include "noyau/journal.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// A file that can't be opened gives an empty list, so a missing log shows up as a wrong line
// count. Splitting "a\nb\n" yields a third, empty part, which is removed; an empty file still
// yields one part, so last() has something to read.
QStringList lignes(const fs::path& fichier) {
  QFile f(QString::fromStdString(fichier.string()));
  if (!f.open(QIODevice::ReadOnly)) return {};
  QStringList resultat = QString::fromUtf8(f.readAll()).split('\n');
  if (resultat.last().isEmpty()) resultat.removeLast();
  return resultat;
}

// Group 1 is the timestamp with its milliseconds, group 2 everything after the two separating
// spaces.
const QRegularExpression LIGNE(QStringLiteral(R"(^(\d{4}-\d{2}-\d{2}T\d{2}:\d{2}:\d{2}\.\d{3})  (.*)$)"));

class Journal : public testing::Test {
 protected:
  void SetUp() override { fs::create_directories(env_.donnees()); }
  fs::path fichier() const { return env_.donnees() / "app.log"; }
  // Leaves a file of exactly this many bytes, replacing the previous content: one line of letters
  // plus its newline. Binary mode keeps that newline to one byte on Windows. The size must be at
  // least 1, since 0 would wrap around in the subtraction.
  void remplir(std::size_t octets) {
    std::ofstream flux(fichier(), std::ios::binary);
    flux << std::string(octets - 1, 'a') << '\n';
  }

  test::EnvironnementIsole env_;
};

TEST_F(Journal, UneLigneHorodateeParEntreeDansLOrdre) {
  journal(QStringLiteral("démarrage de l'application"));
  journal(QStringLiteral("seconde"));
  const QStringList lues = lignes(fichier());
  ASSERT_EQ(lues.size(), 2);
  const auto premiere = LIGNE.match(lues[0]);
  ASSERT_TRUE(premiere.hasMatch()) << lues[0].toStdString();
  EXPECT_EQ(premiere.captured(2), QStringLiteral("démarrage de l'application"));
  const QDateTime moment = QDateTime::fromString(premiere.captured(1), Qt::ISODateWithMs);
  EXPECT_LE(qAbs(moment.secsTo(QDateTime::currentDateTime())), 5);
  EXPECT_EQ(LIGNE.match(lues[1]).captured(2), QStringLiteral("seconde"));
}

TEST_F(Journal, UneEntreeSurPlusieursLignesResteUneLigne) {
  const struct {
    const char* texte;
    const char* ligne;
  } cas[] = {
      {"erreur Qt: première\nseconde\n", "erreur Qt: première / seconde"},
      {"a\r\n\r\nb", "a / b"},
      {"sans coupure", "sans coupure"},
  };
  for (const auto& c : cas) {
    // Starting without a file leaves the case's entry alone in the log. A run of line breaks
    // becomes a single " / ", and a trailing break adds none.
    fs::remove(fichier());
    journal(QString::fromUtf8(c.texte));
    const QStringList lues = lignes(fichier());
    ASSERT_EQ(lues.size(), 1) << c.texte;
    EXPECT_EQ(LIGNE.match(lues[0]).captured(2), QString::fromUtf8(c.ligne)) << c.texte;
  }
}

TEST_F(Journal, RemisAZeroAuDelaDeLaLimite) {
  const struct {
    std::size_t taille;
    // The limit is 262144 bytes, and a file of exactly that size is kept. The size is judged
    // before the new entry is added: at 262144 the entry pushes the file past the limit and
    // nothing is reset.
    bool remis;
  } cas[] = {{300000, true}, {262145, true}, {262144, false}, {1000, false}};
  for (const auto& [taille, remis] : cas) {
    SCOPED_TRACE(taille);
    remplir(taille);
    journal(QStringLiteral("nouvelle entrée"));
    const QStringList lues = lignes(fichier());
    if (remis) {
      // Both outcomes leave two lines, so the count can't tell them apart; the text or length of
      // the first line does.
      ASSERT_EQ(lues.size(), 2);
      const auto reset = LIGNE.match(lues[0]);
      const auto entree = LIGNE.match(lues[1]);
      EXPECT_EQ(reset.captured(2), QStringLiteral("journal remis à zéro"));
      EXPECT_EQ(entree.captured(2), QStringLiteral("nouvelle entrée"));
      // The two lines must agree to the millisecond, so they need one shared reading of the clock;
      // two readings could differ.
      EXPECT_EQ(reset.captured(1), entree.captured(1));
    } else {
      ASSERT_EQ(lues.size(), 2);
      EXPECT_EQ(lues[0].size(), static_cast<qsizetype>(taille - 1));
      EXPECT_EQ(LIGNE.match(lues[1]).captured(2), QStringLiteral("nouvelle entrée"));
    }
  }
}

TEST_F(Journal, DossierAbsentNeFaitRienPuisEcritUneFoisCree) {
  fs::remove_all(env_.donnees());
  journal(QStringLiteral("perdue"));
  EXPECT_FALSE(fs::exists(env_.donnees()));
  fs::create_directories(env_.donnees());
  journal(QStringLiteral("gardée"));
  const QStringList lues = lignes(fichier());
  ASSERT_EQ(lues.size(), 1);
  EXPECT_EQ(LIGNE.match(lues[0]).captured(2), QStringLiteral("gardée"));
}

TEST(Autotest, ExigeLesDeuxVariables) {
  const struct {
    std::optional<std::string> mode;
    std::optional<std::string> donnees;
    std::optional<QString> attendu;
  } cas[] = {
      {"zone", std::nullopt, std::nullopt},
      {"zone", "", std::nullopt},
      {"zone", "/tmp/d", QStringLiteral("zone")},
      {"", "/tmp/d", std::nullopt},
      {std::nullopt, "/tmp/d", std::nullopt},
  };
  for (const auto& [mode, donnees, attendu] : cas) {
    SCOPED_TRACE(mode.value_or("(absent)") + " / " + donnees.value_or("(absent)"));
    // The guards live inside the loop so that each case sets its own pair. The mode is returned
    // only when both variables hold text: "zone" with an empty data folder gives nothing.
    test::VariableTemporaire varMode("QUILLAX_AUTOTEST", mode);
    test::VariableTemporaire varDonnees("QUILLAX_DONNEES", donnees);
    EXPECT_EQ(autotest(), attendu);
  }
}

}  // namespace
}  // namespace quillax
