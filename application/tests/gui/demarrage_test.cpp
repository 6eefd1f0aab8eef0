/*
 * Takes the startup screen through its states against an engine played by a test server, or on a
 * port left empty until a fake engine is launched. The screen waits for the engine, reads the
 * settings to set the theme, asks about the capture permission, then shows the gallery, the
 * permission screen or the error. A test prepares the answers or processes, runs the event loop
 * until the expected state, then checks the texts, the requests received or the process launched.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <filesystem>

#include "apparence/theme.hpp"
#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/autorisation/autorisation.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "noyau/version.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/horloge_simulee.hpp"
#include "support/moteur.hpp"
#include "support/serveur_test.hpp"
#include "support/vanne.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;
using test::textesVisibles;

// Built from the application's own version, so the engine played here keeps announcing the same
// one when it changes.
const std::string SANTE =
    R"({"ok":true,"nom":"Quillax","version":")" + VERSION_APPLICATION.toStdString() + R"(","plateforme":"linux"})";

// Runs the event loop for up to ten seconds and returns false on timeout, leaving the caller to
// fail. It samples the state, so a state that passes quickly can be missed: wait here for one that
// lasts.
bool atteindre(const EcranDemarrage& ecran, _EtatDemarrage etat) {
  return QTest::qWaitFor([&] { return ecran.etat() == etat; }, 10000);
}

// An engine already answering: the supervisor launches nothing.
class Demarrage : public testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(env_.donnees());
    // The theme mode is shared by the whole process. It is reset before and after each test so
    // that none depends on the one before.
    modeTheme().definir(ModeTheme::systeme);
    serveur_.repondre("GET", "/api/sante", 200, SANTE);
    serveur_.repondre("GET", "/api/reglages", 200, R"({"theme":"systeme"})");
    serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":true})");
  }
  void TearDown() override { modeTheme().definir(ModeTheme::systeme); }
  Contexte contexte() { return {api_, backend_, capture_, fenetre_}; }
  int demandesAutorisation() const {
    int n = 0;
    for (const auto& r : serveur_.requetes()) n += r.chemin == "/api/autorisations";
    return n;
  }

  // The declaration order matters: the client needs the server's address, and the supervisor and
  // the capture service are built on the client. Destruction runs the other way, so the server
  // outlives them.
  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
};

TEST_F(Demarrage, CommenceEnCoursAvecSaProgression) {
  EcranDemarrage ecran(contexte());
  ecran.show();
  // Checked before the event loop has run again, while no answer can have moved the screen on.
  EXPECT_EQ(ecran.etat(), _EtatDemarrage::enCours);
  const QStringList textes = textesVisibles(&ecran);
  for (const char* attendu : {"Quillax", "capture d'écran souveraine", "Démarrage du moteur de capture…"})
    EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_FALSE(textes.contains("Réessayer"));
  EXPECT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
}

TEST_F(Demarrage, PretMontreLaGalerie) {
  EcranDemarrage ecran(contexte());
  ecran.show();
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
  ASSERT_NE(dynamic_cast<EcranGalerie*>(ecran.ecranAffiche()), nullptr);
  EXPECT_TRUE(ecran.ecranAffiche()->isVisible());
  EXPECT_TRUE(textesVisibles(ecran.ecranAffiche()).contains("Quillax"));
  EXPECT_FALSE(textesVisibles(&ecran).contains(QStringLiteral("Démarrage du moteur de capture…")));
}

TEST_F(Demarrage, ThemeDuReglageAvantLaGalerie) {
  // A readable answer decides the mode: an unknown value such as "bleu", or no value at all, gives
  // systeme. A failed read (500) leaves the mode as it was, here clair. In the other rows the mode
  // before differs from the one expected, so a theme never applied would show.
  const struct {
    const char* reponse;
    int statut;
    ModeTheme avant;
    ModeTheme attendu;
  } cas[] = {
      {R"({"theme":"sombre"})", 200, ModeTheme::systeme, ModeTheme::sombre},
      {R"({"theme":"clair"})", 200, ModeTheme::sombre, ModeTheme::clair},
      {R"({"theme":"systeme"})", 200, ModeTheme::sombre, ModeTheme::systeme},
      {R"({"theme":"bleu"})", 200, ModeTheme::clair, ModeTheme::systeme},
      {R"({})", 200, ModeTheme::clair, ModeTheme::systeme},
      {R"({"erreur":"disque"})", 500, ModeTheme::clair, ModeTheme::clair},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reponse);
    modeTheme().definir(c.avant);
    serveur_.repondre("GET", "/api/reglages", c.statut, c.reponse);
    std::optional<ModeTheme> auPret;
    EcranDemarrage ecran(contexte());
    // The mode is noted at the very moment of the change to pret, since reading it after the wait
    // would also accept a theme set too late. If the signal never comes, auPret stays empty and
    // the comparison fails.
    QObject::connect(&ecran, &EcranDemarrage::etatChange, [&](_EtatDemarrage etat) {
      if (etat == _EtatDemarrage::pret) auPret = modeTheme().valeur();
    });
    ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
    EXPECT_EQ(auPret, c.attendu);
  }
}

TEST_F(Demarrage, AutorisationRefuseeSeulementSiFausse) {
  // Null, a missing key and a failed request all let the user through: the permission screen needs
  // an explicit false.
  const struct {
    const char* reponse;
    int statut;
    _EtatDemarrage attendu;
  } cas[] = {
      {R"({"ecran":false})", 200, _EtatDemarrage::autorisation},
      {R"({"ecran":true})", 200, _EtatDemarrage::pret},
      {R"({"ecran":null})", 200, _EtatDemarrage::pret},
      {R"({})", 200, _EtatDemarrage::pret},
      {R"({"erreur":"?"})", 500, _EtatDemarrage::pret},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.reponse);
    serveur_.repondre("GET", "/api/autorisations", c.statut, c.reponse);
    EcranDemarrage ecran(contexte());
    // Waits for any state other than enCours, so a wrong outcome shows at once in the comparison
    // below instead of after a timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return ecran.etat() != _EtatDemarrage::enCours; }, 10000));
    EXPECT_EQ(ecran.etat(), c.attendu);
  }
}

TEST_F(Demarrage, EcranDAutorisationPuisContinuer) {
  serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":false})");
  EcranDemarrage ecran(contexte());
  ecran.show();
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::autorisation));
  auto* autorisation = dynamic_cast<EcranAutorisation*>(ecran.ecranAffiche());
  ASSERT_NE(autorisation, nullptr);
  auto* continuer =
      test::bouton(autorisation, QStringLiteral("Continuer sans capturer (import et annotation restent possibles)"));
  ASSERT_NE(continuer, nullptr);
  QTest::mouseClick(continuer, Qt::LeftButton);
  EXPECT_EQ(ecran.etat(), _EtatDemarrage::pret);
  EXPECT_NE(dynamic_cast<EcranGalerie*>(ecran.ecranAffiche()), nullptr);
}

TEST_F(Demarrage, AutorisationSupposeeNEstPasDemandee) {
  // The server would refuse if asked, so reaching pret already shows that the answer was not used.
  // The request count shows that the question was not even sent.
  serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":false})");
  EcranDemarrage ecran(contexte(), Autorisation::supposer);
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
  EXPECT_EQ(demandesAutorisation(), 0);
}

TEST_F(Demarrage, EcranDetruitPendantLeDemarrage) {
  auto* ecran = new EcranDemarrage(contexte());
  // Started while the screen is waiting on the same supervisor. Deleting the screen must not take
  // away the result this second caller waits for.
  Tache<bool> demarrage = backend_.demarrer();
  delete ecran;
  EXPECT_TRUE(attendre(demarrage));
  // One more exchange after the deletion, so that what was left to resume for the screen does so
  // within the test.
  attendre(api_.sante());
}

TEST_F(Demarrage, EcranDetruitPendantLaLectureDesReglages) {
  test::Vanne reglages;
  reglages.fermer();
  // Replaces the answer from SetUp with one held at the gate. The request is listed before it is
  // answered, which lets the test delete the screen exactly between the two.
  serveur_.definir("GET", "/api/reglages", [&](const httplib::Request&, httplib::Response& reponse) {
    reglages.attendre();
    reponse.set_content(R"({"theme":"systeme"})", "application/json");
  });
  auto* ecran = new EcranDemarrage(contexte());
  ASSERT_TRUE(QTest::qWaitFor([&] {
    for (const auto& r : serveur_.requetes())
      if (r.chemin == "/api/reglages") return true;
    return false;
  }, 10000));
  delete ecran;
  reglages.ouvrir();
  // Once the read has come back, a screen gone must ask nothing more of the engine. With no
  // exchange left under way, a request it made has reached the server.
  ASSERT_TRUE(QTest::qWaitFor([&] { return api_.echangesEnCours() == 0; }, 10000));
  EXPECT_EQ(demandesAutorisation(), 0);
}

// No engine answers and none can be found.
class DemarrageSansMoteur : public testing::Test {
 protected:
  // The fake engine is put in place under the name to look for, but its folder is not yet among
  // the candidates. Until ajouterCandidat is called, the search finds nothing.
  void SetUp() override {
    fs::create_directories(env_.donnees());
    fs::create_directories(candidat_);
    fs::create_symlink(QUILLAX_FAUX_MOTEUR, candidat_ / "quillax-backend");
  }
  void TearDown() override {
    // The QPointer turns null when the process object is destroyed, so the test ends with no
    // engine left running on its port. If none was launched it is null from the start and the wait
    // returns at once.
    QPointer<QProcess> processus = backend_.processus();
    backend_.arreter();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processus.isNull(); }, 10000));
  }
  Contexte contexte() { return {api_, backend_, capture_, fenetre_}; }
  void ajouterCandidat() { candidats_ << QString::fromStdString(candidat_.string()); }

  test::EnvironnementIsole env_;
  test::DossierTemporaire racine_;
  fs::path candidat_ = racine_.chemin() / "candidat";
  // One free port serves both sides: the variable passes it to the engines launched later, which
  // inherit the environment, and the client gets it in its address. The variable must be set
  // before any engine starts.
  int port_ = test::port_libre();
  test::VariableTemporaire varPort_{"QUILLAX_PORT", std::to_string(port_)};
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(port_)};
  QStringList candidats_;
  // The lambda reads candidats_ when it is called, so a folder added after an error is seen by the
  // next search.
  Backend backend_{api_, {&horlogeSysteme(), [this] { return candidats_; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
};

TEST_F(DemarrageSansMoteur, ErreurExpliqueeAvecSesActions) {
  EcranDemarrage ecran(contexte());
  ecran.show();
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::erreur));
  const QStringList textes = textesVisibles(&ecran);
  for (const char* attendu :
       {"Quillax", "capture d'écran souveraine", "Le moteur de capture ne répond pas.",
        "Backend introuvable. Lancez backend/run.sh puis relancez la vérification.", "Lancement manuel: backend/run.sh",
        "Réessayer", "Copier le diagnostic"})
    EXPECT_TRUE(textes.contains(QString::fromUtf8(attendu))) << attendu;
  EXPECT_FALSE(textes.contains(QStringLiteral("Démarrage du moteur de capture…")));
  EXPECT_FALSE(textes.contains(QStringLiteral("Si le problème persiste, réinstallez Quillax.")));
  ecran.resize(940, 620);
  QCoreApplication::processEvents();
  EXPECT_EQ(test::textesRognes(&ecran), "");
}

TEST_F(DemarrageSansMoteur, ReessayerDemarreLeMoteur) {
  EcranDemarrage ecran(contexte());
  ecran.show();
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::erreur));
  ajouterCandidat();
  QTest::mouseClick(test::bouton(&ecran, QStringLiteral("Réessayer")), Qt::LeftButton);
  // The click itself brings the screen back to enCours, before any event is processed.
  EXPECT_EQ(ecran.etat(), _EtatDemarrage::enCours);
  EXPECT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
  EXPECT_NE(backend_.processus(), nullptr);
}

TEST_F(DemarrageSansMoteur, QuitteLErreurQuandLeMoteurDemarreAilleurs) {
  EcranDemarrage ecran(contexte());
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::erreur));
  ajouterCandidat();
  // Another caller starts the same supervisor and the screen leaves its error without a click. An
  // engine started outside the supervisor does not have this effect, as the last test shows.
  EXPECT_TRUE(attendre(backend_.demarrer()));
  EXPECT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
}

// An engine still on the port that refuses the token: the screen says why it waits, then the
// application's own engine takes the port once the other has left.
TEST_F(DemarrageSansMoteur, AncienMoteurQuiSeTermineAttenduEtDit) {
  QProcess ancien;
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  // Set on a copy of the environment given to this process alone. The engine the application
  // launches later inherits the unchanged one and accepts the token.
  environnement.insert(QStringLiteral("FAUX_JETON_REFUSE"), QStringLiteral("1"));
  ancien.setProcessEnvironment(environnement);
  ancien.start(QString::fromUtf8(QUILLAX_FAUX_MOTEUR), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return attendre(api_.sante()).has_value(); }, 10000));
  ajouterCandidat();
  EcranDemarrage ecran(contexte());
  ecran.show();
  // After the screen's own listener: the texts are the ones it shows.
  QStringList textesPendantLAttente;
  QObject::connect(&backend_, &Backend::attenteChange, [&] {
    // The signal also marks the end of the wait, when there is nothing to read. On its start the
    // texts are copied first, because the screen no longer shows them once it is ready. Then the
    // old engine is killed and waited for, which frees the port.
    if (!backend_.attente()) return;
    textesPendantLAttente = textesVisibles(&ecran);
    ancien.kill();
    ancien.waitForFinished();
  });
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
  EXPECT_TRUE(textesPendantLAttente.contains(QStringLiteral("Un ancien moteur de capture se termine…")))
      << textesPendantLAttente.join(" | ").toStdString();
  EXPECT_TRUE(textesPendantLAttente.contains(QStringLiteral("Démarrage du moteur de capture…")));
  EXPECT_NE(backend_.processus(), nullptr) << "son propre moteur, lancé après le départ de l'ancien";
}

// One that stays: the error says who holds the port, whole, at the smallest window.
TEST_F(DemarrageSansMoteur, MoteurDUneAutreSessionQuiResteDitEnEntier) {
  QProcess autre;
  QProcessEnvironment environnement = QProcessEnvironment::systemEnvironment();
  environnement.insert(QStringLiteral("FAUX_JETON_REFUSE"), QStringLiteral("1"));
  autre.setProcessEnvironment(environnement);
  autre.start(QString::fromUtf8(QUILLAX_FAUX_MOTEUR), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return attendre(api_.sante()).has_value(); }, 10000));
  ajouterCandidat();
  test::HorlogeSimulee horloge;
  // A second supervisor, because the fixture's runs on the system clock. The simulated clock is
  // declared before it, since the supervisor is given its address and must not outlive it.
  Backend backend(api_, {&horloge, [this] { return candidats_; }});
  EcranDemarrage ecran({api_, backend, capture_, fenetre_});
  ecran.resize(940, 620);
  ecran.show();
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::erreur));
  QCoreApplication::processEvents();
  const QString texte = QStringLiteral(
      "Le port 5097 est tenu par le moteur de capture d'une autre session de Quillax. Quittez Quillax dans cette "
      "autre session, puis relancez Quillax.");
  EXPECT_TRUE(textesVisibles(&ecran).contains(texte));
  EXPECT_EQ(test::textesRognes(&ecran), "");
  // A candidate was available, yet nothing is launched while the other engine holds the port.
  EXPECT_EQ(backend.processus(), nullptr);
  autre.kill();
  autre.waitForFinished();
}

TEST_F(DemarrageSansMoteur, MoteurLanceALaMainPasRemarqueSansReessayer) {
  EcranDemarrage ecran(contexte());
  ASSERT_TRUE(atteindre(ecran, _EtatDemarrage::erreur));
  QProcess aLaMain;
  aLaMain.start(QString::fromUtf8(QUILLAX_FAUX_MOTEUR), {});
  ASSERT_TRUE(QTest::qWaitFor([&] { return attendre(api_.sante()).has_value(); }, 10000));
  // The engine has just answered a health request, and the screen still shows its error until the
  // user retries.
  EXPECT_EQ(ecran.etat(), _EtatDemarrage::erreur);
  QTest::mouseClick(test::bouton(&ecran, QStringLiteral("Réessayer")), Qt::LeftButton);
  EXPECT_TRUE(atteindre(ecran, _EtatDemarrage::pret));
  // No candidate was added, so pret can come only from the engine started by hand, and the
  // supervisor has no process of its own.
  EXPECT_EQ(backend_.processus(), nullptr) << "le moteur trouvé en route n'est pas le sien";
  aLaMain.kill();
  aLaMain.waitForFinished();
}

}  // namespace
}  // namespace quillax
