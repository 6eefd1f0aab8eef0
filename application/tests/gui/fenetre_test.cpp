/*
 * Covers the main window from its first size to the end of the application: closing, with or
 * without a tray icon, quitting when screens hold unsaved work, and following the theme. No engine
 * runs here, so the startup screen ends on its error and the tests work on the shell around it.
 * Pages that answer when told to let a test stop between a question and its answer, and a spy on
 * fin tells whether the application really ended.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include "apparence/theme.hpp"
#include "apparence/theme_qt.hpp"
#include "capture/service_capture.hpp"
#include "coquille/app_quillax.hpp"
#include "coquille/composition.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "navigation/navigateur.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

using test::attendre;

TEST(Fenetre, OptionsAvantLaPremiereApparition) {
  QWidget fenetre;
  preparerFenetre(fenetre);
  EXPECT_EQ(fenetre.windowTitle(), "Quillax");
  EXPECT_EQ(fenetre.size(), QSize(1200, 780));
  EXPECT_EQ(fenetre.minimumSize(), QSize(940, 620));
  const QScreen* ecran = QGuiApplication::primaryScreen();
  // Centred on the available area, which leaves out the desktop's own bars, and measured with the
  // window's frame.
  EXPECT_EQ(fenetre.frameGeometry().center(), ecran->availableGeometry().center());
}

class Racine : public testing::Test {
 protected:
  void SetUp() override { modeTheme().definir(ModeTheme::systeme); }
  void TearDown() override { modeTheme().definir(ModeTheme::systeme); }

  test::EnvironnementIsole env_;
  // Nothing listens on this port and the supervisor has no candidate, so no test here depends on
  // an engine.
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(test::port_libre())};
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  ServiceCapture capture_{api_, fenetre_, horlogeSysteme(), ecransCaptureReels()};
};

// A desktop that shows tray icons, with no global shortcuts.
OptionsBureau avecTray(bool tray) {
  // The flag is captured by value because the lambda is called after this function has returned.
  return {[tray] { return tray; }, [] { return aucunRaccourci(); }};
}

TEST_F(Racine, FermerCacheTantQueLaFermetureEstEmpechee) {
  AppQuillax app({api_, backend_, capture_, fenetre_}, avecTray(true));
  app.show();
  EXPECT_TRUE(app.fermetureEmpechee());
  // With a tray icon, close is refused and yet the window is hidden: the application stays alive
  // behind the icon.
  EXPECT_FALSE(app.close());
  EXPECT_FALSE(app.isVisible());
  montrer(app);
  EXPECT_TRUE(app.isVisible());
  app.autoriserFermeture();
  EXPECT_TRUE(app.close());
  EXPECT_FALSE(app.isVisible());
}

TEST_F(Racine, SansTrayFermerQuitteCommeLActionQuitter) {
  AppQuillax app({api_, backend_, capture_, fenetre_}, avecTray(false));
  QSignalSpy fin(&app, &AppQuillax::fin);
  app.show();
  EXPECT_EQ(app.tray(), nullptr);
  EXPECT_TRUE(app.close()) << "rien d'autre ne pourrait la rendre ni finir l'application";
  EXPECT_FALSE(app.isVisible());
  EXPECT_FALSE(app.fermetureEmpechee());
  EXPECT_EQ(fin.size(), 1);
}

// A screen with work to lose, answering the end's question as the test says.
class PageGardee : public QLabel, public GardeFin {
 public:
  PageGardee() : QLabel(QStringLiteral("page gardée")) {}
  bool travailNonEnregistre() const override { return aPerdre; }
  Tache<bool> accepterFin(bool demander) override {
    questions.push_back(demander);
    montreeQuandDemandee = Navigateur::de(this)->pageCourante() == this;
    // Each question gets a new promise, so an answer given to an earlier one does not count. A
    // test must wait for the question before it calls tenir.
    reponse = Promesse<bool>();
    return reponse.tache();
  }
  bool aPerdre = true;
  std::vector<bool> questions;
  bool montreeQuandDemandee = false;
  Promesse<bool> reponse;
};

TEST_F(Racine, QuitterDemandeChaqueEcranQuiPerdraitSonTravail) {
  AppQuillax app({api_, backend_, capture_, fenetre_}, avecTray(true));
  QSignalSpy fin(&app, &AppQuillax::fin);
  app.show();
  auto* dessous = new PageGardee;
  auto* sansTravail = new PageGardee;
  sansTravail->aPerdre = false;
  auto* dessus = new PageGardee;
  // The last page pushed is on top, so the questions go to dessus, then dessous. The page between
  // them has nothing to lose and is passed over.
  for (PageGardee* page : {dessous, sansTravail, dessus}) app.navigateur()->empiler(page);
  // Hidden first, so that the check after quitter shows that quitting brought the window back.
  fenetre_.cacher();

  app.quitter();
  EXPECT_TRUE(fenetre_.visible()) << "la fenêtre revient pour la question";
  ASSERT_EQ(dessus->questions, std::vector<bool>{true});
  EXPECT_TRUE(dessus->montreeQuandDemandee);
  EXPECT_TRUE(dessous->questions.empty()) << "une question à la fois, du dessus vers le dessous";
  app.quitter();
  EXPECT_EQ(dessus->questions.size(), 1u) << "un second appel n'ouvre pas une seconde question";
  dessus->reponse.tenir(true);
  // The next question comes only once the event loop has resumed the sequence, hence the wait. The
  // first one was asked within the call to quitter.
  ASSERT_TRUE(QTest::qWaitFor([&] { return dessous->questions.size() == 1; }, 2000));
  EXPECT_TRUE(dessous->montreeQuandDemandee) << "l'écran demandé est celui qu'on voit";
  EXPECT_TRUE(sansTravail->questions.empty());
  // One refusal cancels the whole end and forgets the earlier yes. The next quitter starts again
  // from the top page, which is why dessous is then waited for with two questions.
  dessous->reponse.tenir(false);  // "Annuler"
  QCoreApplication::processEvents();
  EXPECT_EQ(fin.size(), 0) << "l'application continue";
  EXPECT_TRUE(app.fermetureEmpechee());
  EXPECT_EQ(app.navigateur()->pageCourante(), dessus) << "de retour sur l'écran du dessus";

  app.quitter();
  dessus->reponse.tenir(true);
  ASSERT_TRUE(QTest::qWaitFor([&] { return dessous->questions.size() == 2; }, 2000));
  dessous->reponse.tenir(true);
  EXPECT_TRUE(QTest::qWaitFor([&] { return fin.size() == 1; }, 2000));
}

TEST_F(Racine, SansTrayFermerDemandeAussiAvantDePerdreLeTravail) {
  AppQuillax app({api_, backend_, capture_, fenetre_}, avecTray(false));
  QSignalSpy fin(&app, &AppQuillax::fin);
  app.show();
  auto* page = new PageGardee;
  app.navigateur()->empiler(page);
  EXPECT_FALSE(app.close());
  ASSERT_EQ(page->questions.size(), 1u);
  page->reponse.tenir(false);
  QCoreApplication::processEvents();
  EXPECT_EQ(fin.size(), 0);
  EXPECT_TRUE(app.isVisible());
  // With nothing left to lose, the same close is accepted at once and ends the application without
  // asking.
  page->aPerdre = false;
  EXPECT_TRUE(app.close());
  EXPECT_EQ(fin.size(), 1);
}

TEST_F(Racine, PileSurLEcranDeDemarrageEtCleAttachee) {
  AppQuillax app({api_, backend_, capture_, fenetre_}, optionsBureauSysteme());
  EXPECT_EQ(app.windowTitle(), "Quillax");
  EXPECT_EQ(navigateurCle().navigateur(), app.navigateur());
  EXPECT_EQ(app.navigateur()->pageCourante(), app.ecranDemarrage());
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.ecranDemarrage()->etat() == _EtatDemarrage::erreur; }, 10000));
}

TEST_F(Racine, SuitLeModeDuTheme) {
  AppQuillax app({api_, backend_, capture_, fenetre_}, optionsBureauSysteme());
  // Reads the application's palette afresh at each call. It changes along with the mode, while the
  // window's own palette is waited for through the event loop.
  auto fond = [] { return QApplication::palette().color(QPalette::Window); };
  modeTheme().definir(ModeTheme::sombre);
  EXPECT_EQ(fond(), QColor("#12151D"));
  EXPECT_TRUE(themeCourant().sombre);
  modeTheme().definir(ModeTheme::clair);
  EXPECT_EQ(fond(), QColor("#F7F5F0"));
  app.show();
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.palette().color(QPalette::Window) == QColor("#F7F5F0"); }, 2000));
  modeTheme().definir(ModeTheme::sombre);
  EXPECT_TRUE(QTest::qWaitFor([&] { return app.palette().color(QPalette::Window) == QColor("#12151D"); }, 2000))
      << "la fenêtre se redessine avec l'autre thème";
}

}  // namespace
}  // namespace quillax
