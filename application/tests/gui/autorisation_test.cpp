/*
 * Clicks through the screen-recording permission screen and checks three outcomes: its message,
 * how often it calls its continuation, and what it hands to the system's opener. A local test
 * server supplies the engine's answers, so a test sets the routes, creates the screen, clicks a
 * button by its label, then waits until the screen is no longer busy before it looks. The opener's
 * effect comes back through a file in the fixture's temporary folder. Environment, server and
 * services belong to the fixture and must outlive the screen, which a test may create several
 * times.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QPushButton>
#include <QTest>
#include <filesystem>
#include <fstream>

#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/autorisation/autorisation.hpp"
#include "plateforme/reglages_systeme.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/serveur_test.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// Buttons are looked up by these exact labels, so a wording change in the screen must be repeated
// here or the lookup yields null.
const QString DEMANDER = QStringLiteral("Demander l'autorisation");
const QString VERIFIER_AVANT = QStringLiteral("J'ai déjà autorisé, vérifier");
// Replaces VERIFIER_AVANT once a request has ended without a grant; after a failed request the
// first label stays.
const QString VERIFIER_APRES = QStringLiteral("J'ai autorisé, vérifier");
const QString REGLAGES = QStringLiteral("Ouvrir les Réglages Système");
const QString CONTINUER = QStringLiteral("Continuer sans capturer (import et annotation restent possibles)");
const QString PAS_ENCORE = QStringLiteral(
    "L'autorisation n'est pas encore active. Après une mise à jour d'Quillax, macOS garde souvent une case cochée "
    "qui ne vaut plus rien: dans Réglages Système > Confidentialité et sécurité > Enregistrement de l'écran, "
    "retirez Quillax de la liste avec le bouton « − », quittez complètement Quillax (barre de menus > Quitter), "
    "relancez-la, puis cliquez « Demander l'autorisation ».");

// The system's opener is a stand-in on a PATH of the test's own that records its arguments.
class Autorisation : public testing::Test {
 protected:
  // PATH already points at the tools folder here, since members are built before SetUp runs; only
  // the script itself is still to be written.
  void SetUp() override {
    fs::create_directories(env_.donnees());
    const fs::path script = outils_.chemin() / "xdg-open";
    // The unnamed stream closes at the end of this statement, so the script is complete on disk
    // before it can run. It joins its arguments with spaces and adds no newline, which lets a test
    // compare the trace with the bare address.
    std::ofstream(script) << "#!/bin/sh\nprintf '%s' \"$*\" > \"" << trace().string() << "\"\n";
    fs::permissions(script, fs::perms::owner_all);
    // Checking the permission depends on this health answer: MoteurQuiNeRevientPasVautRefus
    // replaces it with a 404 and gets a refusal.
    serveur_.repondre("GET", "/api/sante", 200, R"({"nom":"Quillax"})");
  }
  fs::path trace() const { return outils_.chemin() / "trace"; }
  // No value means the opener never ran, which differs from an empty string. The shell creates the
  // file before printf fills it, so presence alone doesn't prove that the text is complete.
  std::optional<std::string> argumentsOuvreur() const {
    std::ifstream flux(trace());
    if (!flux) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(flux), {});
  }
  QPushButton* b(const QString& texte) { return test::bouton<QPushButton>(ecran_.get(), texte); }
  // A missing button ends only this helper, because a fatal assertion returns from the function it
  // stands in; the calling test goes on.
  void cliquer(const QString& texte) {
    QPushButton* cible = b(texte);
    ASSERT_NE(cible, nullptr) << texte.toStdString();
    QTest::mouseClick(cible, Qt::LeftButton);
  }
  // Waiting this way keeps the event loop turning, so network replies reach the screen; false
  // means it was still busy after 10 s.
  bool libre() { return QTest::qWaitFor([&] { return !ecran_->occupe(); }, 10000); }
  // Replaces any earlier screen, and b() then searches the new one. The continuation counter is
  // left as it was, so a loop that expects a count must reset it first.
  void creer() {
    ecran_ = std::make_unique<EcranAutorisation>([this] { ++continuations_; }, Contexte{api_, backend_, capture_, fenetre_});
    ecran_->show();
  }

  test::EnvironnementIsole env_;
  test::DossierTemporaire outils_;
  // Must stay below outils_, whose path it reads. The tools folder comes first, so its xdg-open is
  // found before an installed one.
  test::VariableTemporaire chemin_{"PATH", outils_.chemin().string() + ":" + std::getenv("PATH")};
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
  // Declared after the services it is built from, so it is destroyed before them.
  std::unique_ptr<EcranAutorisation> ecran_;
  int continuations_ = 0;
};

TEST_F(Autorisation, Presentation) {
  creer();
  ecran_->resize(940, 620);
  // Lets the layout settle at the new size; clipped text is measured on the final geometry.
  QCoreApplication::processEvents();
  EXPECT_EQ(test::textesRognes(ecran_.get()), "");
  const QStringList textes = test::textesVisibles(ecran_.get());
  for (const QString& attendu : {QStringLiteral("Autoriser la capture d'écran"), QStringLiteral("1."),
                                 QStringLiteral("2."), QStringLiteral("3."), DEMANDER, VERIFIER_AVANT, REGLAGES, CONTINUER})
    EXPECT_TRUE(textes.contains(attendu)) << attendu.toStdString();
  EXPECT_EQ(b(DEMANDER)->property("variante").toString(), "plein");
  EXPECT_EQ(b(VERIFIER_AVANT)->property("variante").toString(), "contour");
  EXPECT_EQ(ecran_->message(), std::nullopt);
}

TEST_F(Autorisation, AccordeeAussitotContinueSansOuvrirLesReglages) {
  serveur_.repondre("POST", "/api/autorisations/demander", 200, R"({"ecran":true})");
  creer();
  cliquer(DEMANDER);
  ASSERT_TRUE(libre());
  EXPECT_EQ(continuations_, 1);
  EXPECT_EQ(argumentsOuvreur(), std::nullopt);
}

// A null answer counts as not granted here, although the check button lets null through (see
// VerifierSelonLaReponse).
TEST_F(Autorisation, NonAccordeeOuvreLesReglagesEtChangeLeBoutonDeVerification) {
  for (const char* reponse : {R"({"ecran":false})", R"({"ecran":null})"}) {
    SCOPED_TRACE(reponse);
    // Without this the second round could pass on the trace left by the first.
    fs::remove(trace());
    serveur_.repondre("POST", "/api/autorisations/demander", 200, reponse);
    creer();
    cliquer(DEMANDER);
    ASSERT_TRUE(libre());
    EXPECT_EQ(continuations_, 0);
    EXPECT_EQ(argumentsOuvreur(), ADRESSE_REGLAGES_ECRAN.toStdString());
    EXPECT_EQ(ecran_->message(), QStringLiteral("Activez Quillax dans le panneau qui vient de s'ouvrir, puis revenez "
                                                "cliquer « J'ai autorisé »."));
    EXPECT_TRUE(ecran_->demandee());
    ASSERT_NE(b(VERIFIER_APRES), nullptr);
    EXPECT_EQ(b(VERIFIER_APRES)->property("variante").toString(), "tonal");
    EXPECT_TRUE(test::textesVisibles(ecran_.get()).contains(*ecran_->message()));
    // The message adds lines to the page, so clipping is measured again at the size used in
    // Presentation.
    ecran_->resize(940, 620);
    QCoreApplication::processEvents();
    EXPECT_EQ(test::textesRognes(ecran_.get()), "");
  }
}

// Two failures share one prefix: first the engine refuses and its own text follows, then the
// engine answers but no opener can be found.
TEST_F(Autorisation, DemandeImpossible) {
  serveur_.repondre("POST", "/api/autorisations/demander", 500, R"({"erreur":"Capture refusée."})");
  creer();
  cliquer(DEMANDER);
  ASSERT_TRUE(libre());
  EXPECT_EQ(ecran_->message(), QStringLiteral("Demande impossible: Capture refusée."));
  EXPECT_FALSE(ecran_->demandee());

  serveur_.repondre("POST", "/api/autorisations/demander", 200, R"({"ecran":false})");
  // PATH now names a single folder that doesn't exist, which hides both the script and any
  // installed opener. The rest of the message isn't fixed, so only its start is compared.
  test::VariableTemporaire sansOuvreur("PATH", outils_.chemin().string() + "/absent");
  cliquer(DEMANDER);
  ASSERT_TRUE(libre());
  EXPECT_TRUE(ecran_->message().value_or(QString()).startsWith(QStringLiteral("Demande impossible: ")));
}

TEST_F(Autorisation, OccupeDesactiveToutLesBoutons) {
  // Holding the reply keeps the screen busy long enough to look at its buttons; stopping the
  // server later makes the request fail and frees them.
  serveur_.retenir("POST", "/api/autorisations/demander");
  creer();
  cliquer(DEMANDER);
  EXPECT_TRUE(ecran_->occupe());
  for (const QString& texte : {DEMANDER, VERIFIER_AVANT, REGLAGES, CONTINUER}) EXPECT_FALSE(b(texte)->isEnabled());
  serveur_.arreter();
  ASSERT_TRUE(libre());
  for (const QString& texte : {DEMANDER, VERIFIER_AVANT, REGLAGES, CONTINUER}) EXPECT_TRUE(b(texte)->isEnabled());
  EXPECT_TRUE(ecran_->message().value_or(QString()).startsWith(QStringLiteral("Demande impossible: ")));
}

// Only an explicit false blocks: true and null both continue without a message. An engine error
// doesn't continue either, but shows the engine's text instead of PAS_ENCORE.
TEST_F(Autorisation, VerifierSelonLaReponse) {
  const struct {
    const char* reponse;
    int statut;
    int continuations;
    std::optional<QString> message;
  } cas[] = {
      {R"({"ecran":true})", 200, 1, std::nullopt},
      {R"({"ecran":null})", 200, 1, std::nullopt},
      {R"({"ecran":false})", 200, 0, PAS_ENCORE},
      {R"({"erreur":"Jeton local manquant ou invalide."})", 500, 0,
       QStringLiteral("Vérification impossible: Jeton local manquant ou invalide.")},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reponse);
    continuations_ = 0;
    serveur_.repondre("GET", "/api/autorisations", c.statut, c.reponse);
    creer();
    cliquer(VERIFIER_AVANT);
    ASSERT_TRUE(libre());
    EXPECT_EQ(continuations_, c.continuations);
    EXPECT_EQ(ecran_->message(), c.message);
  }
}

// The health route fails, and the screen reports the same message as for a refusal rather than
// "Vérification impossible".
TEST_F(Autorisation, MoteurQuiNeRevientPasVautRefus) {
  serveur_.repondre("GET", "/api/sante", 404, "{}");
  creer();
  cliquer(VERIFIER_AVANT);
  ASSERT_TRUE(libre());
  EXPECT_EQ(continuations_, 0);
  EXPECT_EQ(ecran_->message(), PAS_ENCORE);
}

TEST_F(Autorisation, ContinuerEtReglages) {
  creer();
  cliquer(REGLAGES);
  // The opener is a separate process, so its trace is waited for; the continuation has already
  // been counted when the click returns.
  EXPECT_TRUE(QTest::qWaitFor([&] { return argumentsOuvreur().has_value(); }, 10000));
  cliquer(CONTINUER);
  EXPECT_EQ(continuations_, 1);
}

// Needs no fixture: PATH holds one empty folder, and the task's failure comes out of attendre as
// an exception.
TEST(OuvrirReglages, OuvreurAbsentEchoue) {
  test::DossierTemporaire vide;
  test::VariableTemporaire chemin("PATH", vide.chemin().string());
  EXPECT_THROW(test::attendre(ouvrirReglagesEcranSysteme()), std::runtime_error);
}

}  // namespace
}  // namespace quillax
