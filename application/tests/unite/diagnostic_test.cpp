/*
 * Checks the text of the diagnostic report and the helpers it is built from. masquer hides
 * personal paths, searches and tokens, _depuis and _dateCourte word the times, and rediger
 * assembles everything from a DonneesDiagnostic. The report tests start from one small set of data
 * with a fixed date, add what each case needs, then compare lines by their position, so a line
 * added or moved near the top shifts the indexes used here. HOME is set by the tests because
 * masking depends on it.
 */
#include <gtest/gtest.h>

#include "moteur/diagnostic.hpp"
#include "noyau/version.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

// HOME may lie anywhere, so it has a rule of its own, beside those for /Users, /home and the
// Windows form, where the drive letter goes as well. A folder name ends at a slash or a quote. A
// search is cut up to the next "&" or space, so later parameters stay readable. A token is exactly
// 32 lower-case hexadecimal digits: upper case or a 33rd digit leaves the text as it is.
TEST(Masquer, SixReglesDansLOrdre) {
  test::VariableTemporaire maison("HOME", "/srv/comptes/ana");
  const struct {
    const char* texte;
    const char* attendu;
  } cas[] = {
      {"/srv/comptes/ana/Images/x.png", "~/Images/x.png"},
      {"ouvert /Users/bob/Desktop/a.png", "ouvert ~/Desktop/a.png"},
      {"\"/home/carl\" et /home/dora/x", "\"~\" et ~/x"},
      {R"(C:\Users\dana\AppData\Roaming)", R"(~\AppData\Roaming)"},
      {"GET /api/captures?limite=200&q=facture HTTP", "GET /api/captures?limite=200&q=… HTTP"},
      {"/api/captures?q=a+b&limite=2", "/api/captures?q=…&limite=2"},
      {"jeton 0123456789abcdef0123456789abcdef lu", "jeton <masqué> lu"},
      {"0123456789ABCDEF0123456789ABCDEF", "0123456789ABCDEF0123456789ABCDEF"},
      {"0123456789abcdef0123456789abcdef0", "0123456789abcdef0123456789abcdef0"},
      {"rien à cacher", "rien à cacher"},
  };
  for (const auto& [texte, attendu] : cas) {
    SCOPED_TRACE(texte);
    EXPECT_EQ(masquer(QString::fromUtf8(texte)), QString::fromUtf8(attendu));
  }
}

// The rule for /home covers any account name, so masking does not rest on HOME matching the path.
TEST(Masquer, SansHomeLesAutresReglesRestent) {
  test::VariableTemporaire maison("HOME", "");
  EXPECT_EQ(masquer(QStringLiteral("/home/ana/x ?q=mot")), QStringLiteral("~/x ?q=…"));
}

// Durations are rounded down: 90 minutes is "1 h". Hours run on up to 47, and days begin at 48
// hours, so "1 j" is not used: 47 × 3600 + 3599 seconds is still "47 h", and one second more gives
// "2 j". A start later than the present, as after a clock is set back, reads as "à l'instant".
TEST(Depuis, MinutesHeuresJours) {
  const QDateTime debut(QDate(2024, 5, 1), QTime(9, 0));
  const struct {
    qint64 secondes;
    const char* attendu;
  } cas[] = {
      {-60, "à l'instant"},         {0, "à l'instant"},          {30, "à l'instant"},
      {59, "à l'instant"},          {60, "il y a 1 min"},        {59 * 60 + 59, "il y a 59 min"},
      {60 * 60, "il y a 1 h"},      {90 * 60, "il y a 1 h"},     {47 * 3600 + 3599, "il y a 47 h"},
      {48 * 3600, "il y a 2 j"},    {49 * 3600, "il y a 2 j"},   {10 * 86400, "il y a 10 j"},
  };
  for (const auto& [secondes, attendu] : cas) {
    SCOPED_TRACE(secondes);
    EXPECT_EQ(_depuis(debut, debut.addSecs(secondes)), QString::fromUtf8(attendu));
  }
}

// Only the year goes unpadded; month, day, hour and minute keep two digits.
TEST(DateCourte, AnneeSansZerosLeReste) {
  EXPECT_EQ(_dateCourte(QDateTime(QDate(2024, 5, 1), QTime(9, 5))), QStringLiteral("2024-05-01 09:05"));
  EXPECT_EQ(_dateCourte(QDateTime(QDate(987, 1, 2), QTime(23, 59))), QStringLiteral("987-01-02 23:59"));
}

class Rediger : public testing::Test {
 protected:
  // The least a report can be made from: no health answer, so the engine counts as silent until a
  // test adds one.
  DonneesDiagnostic donnees() const {
    DonneesDiagnostic d;
    d.genereLe = QDateTime(QDate(2024, 5, 1), QTime(14, 3));
    d.systeme = QStringLiteral("linux Debian GNU/Linux 12 (bookworm)");
    d.plateforme = QStringLiteral("linux_x86_64");
    return d;
  }
  static QStringList lignes(const DonneesDiagnostic& d) { return rediger(d).split('\n'); }

  // Holds HOME for the length of each test, so the paths masked in the report do not depend on the
  // account that runs it.
  test::VariableTemporaire maison_{"HOME", "/srv/comptes/ana"};
};

TEST_F(Rediger, MoteurArreteParUnPlantage) {
  DonneesDiagnostic d = donnees();
  d.codeSortie = 1;
  d.termineLe = QDateTime(QDate(2024, 5, 1), QTime(13, 58));
  d.derniereErreur = QStringLiteral("Le moteur de capture s'arrête à chaque lancement (code 1).");
  const QStringList l = lignes(d);
  ASSERT_GE(l.size(), 5);
  EXPECT_EQ(l[0], QStringLiteral("Quillax · diagnostic"));
  EXPECT_EQ(l[1], QStringLiteral("Généré le 2024-05-01 14:03"));
  EXPECT_EQ(l[2], QStringLiteral("Application ") + VERSION_APPLICATION +
                      QStringLiteral(" · linux Debian GNU/Linux 12 (bookworm) · linux_x86_64"));
  // Exit code, end time and last error are joined on one line, each present only because it was
  // filled in above; with none of them the line stops after "NE RÉPOND PAS".
  EXPECT_EQ(l[3], QStringLiteral("Moteur: NE RÉPOND PAS · le moteur lancé par l'application s'est terminé avec le code 1 le "
                                 "2024-05-01 13:58 · Le moteur de capture s'arrête à chaque lancement (code 1)."));
  EXPECT_EQ(l[4], QStringLiteral("Autorisation d'écran: inconnue (moteur muet)"));
  // What was not supplied leaves no line at all, rather than an empty heading.
  for (const QString& ligne : l) {
    EXPECT_FALSE(ligne.startsWith(QStringLiteral("Écrans")));
    EXPECT_FALSE(ligne.startsWith(QStringLiteral("Captures")));
    EXPECT_FALSE(ligne.startsWith(QStringLiteral("Réglages")));
  }
}

TEST_F(Rediger, LigneMoteurSelonSonOrigine) {
  // An engine of another version than the application's: the line shows the engine's.
  const Json sante = {{"ok", true}, {"nom", "Quillax"}, {"version", "1.2.0"}, {"plateforme", "linux"}};
  DonneesDiagnostic lance = donnees();
  lance.santeMoteur = sante;
  lance.processusVivant = true;
  // 90 minutes before the report's own date, which _depuis rounds down to "1 h". The age is
  // counted from genereLe, not from the current clock.
  lance.lanceLe = lance.genereLe.addSecs(-90 * 60);
  EXPECT_EQ(lignes(lance)[3], QStringLiteral("Moteur: répond · v1.2.0 · linux · lancé par l'application il y a 1 h"));

  DonneesDiagnostic deja = donnees();
  deja.santeMoteur = sante;
  // A launch time alone does not make the engine the application's own: processusVivant is left
  // unset here, so the line says the engine was already running.
  deja.lanceLe = deja.genereLe.addSecs(-60);
  EXPECT_EQ(lignes(deja)[3], QStringLiteral("Moteur: répond · v1.2.0 · linux · déjà en route au démarrage de l'application"));

  DonneesDiagnostic muet = donnees();
  EXPECT_EQ(lignes(muet)[3], QStringLiteral("Moteur: NE RÉPOND PAS"));
}

TEST_F(Rediger, Autorisation) {
  // An empty value has two meanings, which connue separates: the engine answered without being
  // able to tell, or it gave no answer at all.
  const struct {
    bool connue;
    std::optional<bool> valeur;
    const char* attendu;
  } cas[] = {{true, true, "accordée"}, {true, false, "refusée"}, {true, std::nullopt, "indéterminée"},
             {false, std::nullopt, "inconnue (moteur muet)"}};
  for (const auto& [connue, valeur, attendu] : cas) {
    DonneesDiagnostic d = donnees();
    d.autorisationConnue = connue;
    d.autorisation = valeur;
    EXPECT_EQ(lignes(d)[4], QStringLiteral("Autorisation d'écran: ") + QString::fromUtf8(attendu));
  }
}

TEST_F(Rediger, EcransCapturesEtReglages) {
  DonneesDiagnostic d = donnees();
  // Entry 0 is the whole desktop, 1920 + 1280 = 3200 pixels wide, and must be neither counted nor
  // listed: hence "2" for three entries. A screen without a name is shown by its id.
  d.ecrans = std::vector<Ecran>{{0, 0, 0, 3200, 1080, false, std::nullopt},
                                {1, 0, 0, 1920, 1080, true, std::nullopt},
                                {2, 1920, 0, 1280, 1024, false, QStringLiteral("DP-2")}};
  d.nombreCaptures = 12;
  d.reglages = Reglages{{"theme", "sombre"},         {"apres_capture", "copier"}, {"copie_auto", "1"},
                        {"limite_historique", "200"}, {"format_defaut", "png"},   {"qualite", "92"},
                        {"ocr_langues", "fra+eng"},   {"ollama_modele", "llava"}, {"dossier_export", ""},
                        {"cirrano_url", ""},          {"ollama_url", "http://127.0.0.1:11434"},
                        {"cirrano_route", "/api/fichiers"}, {"cirrano_jeton", "secret-cirrano"}};
  const QStringList l = lignes(d);
  ASSERT_GE(l.size(), 8);
  EXPECT_EQ(l[5], QStringLiteral("Écrans: 2 · Écran 1 1920x1080, DP-2 1280x1024"));
  EXPECT_EQ(l[6], QStringLiteral("Captures dans l'historique: 12"));
  EXPECT_EQ(l[7], QStringLiteral("Réglages: thème=sombre, après capture=copier, copie automatique=oui, historique=200, "
                                 "format=png, qualité=92, OCR=fra+eng, modèle Ollama=llava, dossier d'export=par "
                                 "défaut, Cirrano=désactivé"));
  const QString texte = rediger(d);
  // The token, the port in the Ollama address and the upload route are given above but must not
  // reach the text. The report is meant to be read by others, so a new setting should not be
  // printed by default.
  for (const char* cache : {"secret-cirrano", "11434", "/api/fichiers"})
    EXPECT_FALSE(texte.contains(QString::fromUtf8(cache))) << cache;

  // Settings that are absent are skipped. The folder and the address appear only as "personnalisé"
  // and "activé", without their values.
  d.reglages = Reglages{{"copie_auto", "0"}, {"dossier_export", "/srv/exports"}, {"cirrano_url", "https://c.example"}};
  EXPECT_EQ(lignes(d)[7], QStringLiteral("Réglages: copie automatique=non, dossier d'export=personnalisé, Cirrano=activé"));
}

TEST_F(Rediger, JournalEtDernieresLignesMasques) {
  DonneesDiagnostic vide = donnees();
  QStringList l = lignes(vide);
  // An empty journal keeps its heading, and the report ends there: no section for the engine's
  // last lines and no trailing line break.
  EXPECT_EQ(l.mid(l.size() - 3), (QStringList{QString(), QStringLiteral("Journal (dernières lignes, chemins et recherches masqués):"),
                                             QStringLiteral("(vide)")}));

  DonneesDiagnostic d = donnees();
  d.lignesJournal = {QStringLiteral("2024-05-01T14:00:00.000  ouvert /srv/comptes/ana/Images"),
                     QStringLiteral("2024-05-01T14:00:01.000  GET /api/captures?q=facture")};
  d.dernieresLignes = {QStringLiteral("jeton 0123456789abcdef0123456789abcdef")};
  l = lignes(d);
  // Both sections go through the same masking, and their lines are indented by two spaces. The
  // time stamps stay, and a blank line comes before each heading.
  EXPECT_EQ(l.mid(l.size() - 7),
            (QStringList{QString(), QStringLiteral("Journal (dernières lignes, chemins et recherches masqués):"),
                         QStringLiteral("  2024-05-01T14:00:00.000  ouvert ~/Images"),
                         QStringLiteral("  2024-05-01T14:00:01.000  GET /api/captures?q=…"), QString(),
                         QStringLiteral("Dernières lignes du moteur avant son arrêt:"), QStringLiteral("  jeton <masqué>")}));
}

}  // namespace
}  // namespace quillax
