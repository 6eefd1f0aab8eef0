// The tray and the global shortcuts as a user meets them: a tray host (trayer) on a private
// X server with two displays, the root view over a real engine, clicks and keys through the
// X server (xdotool).
#include <gtest/gtest.h>
#include <signal.h>

#include <QLabel>
#include <QMenu>
#include <QTest>

#include "bureau/icone_tray.hpp"
#include "capture/bureau_x11.hpp"
#include "capture/service_capture.hpp"
#include "coquille/app_quillax.hpp"
#include "coquille/composition.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "navigation/navigateur.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/ecran_x11.hpp"
#include "support/moteur.hpp"
#include "support/trayer.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::outil;

constexpr int LIMITE_MS = 15000;

// The labels of a menu, "—" for a separator, a submenu followed by its labels in brackets.
QStringList libelles(const QMenu* menu) {
  // The result keeps the menu's order and gives one entry per action, a submenu included: the
  // whole "Capturer l'écran [...]" counts as one, so indexes into the list match the positions in
  // the menu.
  QStringList vus;
  for (QAction* action : menu->actions()) {
    if (action->isSeparator()) {
      vus << QStringLiteral("—");
    } else if (action->menu()) {
      vus << action->text() + " [" + libelles(action->menu()).join(", ") + "]";
    } else {
      vus << action->text();
    }
  }
  return vus;
}

// Searches depth first for the exact text and returns null if no action bears it. An action's own
// text is compared before its submenu is entered, so an entry that opens a submenu can be found
// too.
QAction* actionNommee(const QMenu* menu, const QString& texte) {
  for (QAction* action : menu->actions()) {
    if (action->text() == texte) return action;
    if (action->menu())
      if (QAction* trouvee = actionNommee(action->menu(), texte)) return trouvee;
  }
  return nullptr;
}

// Moves the real pointer and clicks in a single xdotool run, so the press goes through the X
// server to whatever is under that point. Button 1 is the left one, 3 the right one.
void cliquer(QPoint ou, int bouton = 1) {
  outil({"xdotool", "mousemove", std::to_string(ou.x()), std::to_string(ou.y()), "click", std::to_string(bouton)});
}

// Reads the state from the text of xset q: the label "Num Lock:" is 9 characters long, so what
// follows it starts at ou + 9. Without the label the answer is false.
bool numLockAllume() {
  const QString etat = QString::fromStdString(outil({"xset", "q"}));
  const qsizetype ou = etat.indexOf(QStringLiteral("Num Lock:"));
  return ou >= 0 && etat.mid(ou + 9).trimmed().startsWith(QStringLiteral("on"));
}

class Bureau : public testing::Test {
 protected:
  // One tray host serves the whole suite. It must hold the notification area before the first
  // application is built, hence the wait.
  static void SetUpTestSuite() {
    test::lancerTrayer();
    ASSERT_TRUE(QTest::qWaitFor([] { return IconeTray::disponible(); }, LIMITE_MS)) << "trayer tient la zone";
  }

  // The engine is ready and its settings are written before the application is built. The tests
  // then start from a finished startup and an icon docked in the tray, since they aim their clicks
  // at its place.
  void SetUp() override {
    ASSERT_TRUE(moteur_.attendre_pret());
    outil({"xsetroot", "-solid", test::BUREAU_X11.toStdString()});
    Reglages reglages;
    reglages["apres_capture"] = "copier";
    attendre(api_.ecrireReglages(reglages));
    app_ = std::make_unique<AppQuillax>(Contexte{api_, backend_, capture_, fenetreApplication()}, optionsBureauSysteme());
    // A plain label stands for the settings screen; the settings test recognises it by its text.
    app_->definirFabriqueReglages([] { return new QLabel(QStringLiteral("réglages")); });
    app_->setGeometry(100, 100, 1000, 700);
    app_->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(app_.get()));
    // The startup done: the gallery in place.
    ASSERT_TRUE(QTest::qWaitFor([&] { return app_->ecranDemarrage()->etat() == _EtatDemarrage::pret; }, LIMITE_MS));
    ASSERT_NE(app_->tray(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const QRect place = app_->tray()->place();
          return place.isValid() && test::zoneTrayer().contains(place.center());
        },
        LIMITE_MS))
        << "l'icône est logée dans la zone de notification";
  }
  // The application goes first, then the key that led to its navigator is cleared. Num Lock
  // belongs to the X server and would stay on for the next test, so it is switched off again.
  void TearDown() override {
    app_.reset();
    navigateurCle().attacher(nullptr);
    if (numLockAllume()) outil({"xdotool", "key", "Num_Lock"});
  }

  // Presses the icon and waits for the menu that the press built again.
  QMenu* ouvrirParLIcone(int bouton) {
    // Each press builds a new menu, so the old pointer is kept to tell them apart: a menu counts
    // only if it is another one and visible.
    QMenu* precedent = app_->tray()->menu();
    cliquer(app_->tray()->place().center(), bouton);
    QMenu* menu = nullptr;
    const bool ouvert = QTest::qWaitFor(
        [&] {
          menu = app_->tray()->menu();
          return menu && menu != precedent && menu->isVisible();
        },
        LIMITE_MS);
    return ouvert ? menu : nullptr;
  }
  void fermerMenu(QMenu* menu) {
    outil({"xdotool", "key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->isVisible(); }, LIMITE_MS));
  }
  // The window must be active as well as full screen, because the Escape that follows is typed
  // through the X server and goes to the window that has the keyboard. Returns null when the time
  // runs out.
  EcranSelecteurZone* selecteurMontre() {
    const bool montre = QTest::qWaitFor(
        [&] {
          auto* selecteur = qobject_cast<EcranSelecteurZone*>(app_->navigateur()->pageCourante());
          if (!selecteur || !selecteur->isVisible() || !app_->isFullScreen() || !app_->isActiveWindow() ||
              !selecteur->imagePrete())
            return false;
          // Its picture decoded and shown by the X server.
          return test::selecteurAfficheX11(*app_->screen());
        },
        LIMITE_MS);
    return montre ? qobject_cast<EcranSelecteurZone*>(app_->navigateur()->pageCourante()) : nullptr;
  }
  // Waits for the service to be idle again, so that the next shortcut does not meet a capture
  // still under way.
  void annulerSelection() {
    outil({"xdotool", "key", "Escape"});
    EXPECT_TRUE(QTest::qWaitFor([&] { return !capture_.occupe(); }, LIMITE_MS));
  }
  std::vector<Capture> captures() { return attendre(api_.lister()); }

  // The declaration order is needed: the client takes the engine's port, the backend and the
  // capture service take the client, and the application takes all three. Destruction runs the
  // other way.
  test::Moteur moteur_;
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(moteur_.port())};
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  ServiceCapture capture_{api_, fenetreApplication(), horlogeSysteme(), ecransCaptureReels()};
  std::unique_ptr<AppQuillax> app_;
};

TEST_F(Bureau, LeMenuSuitLesEcransAChaqueAppui) {
  QMenu* menu = ouvrirParLIcone(1);
  ASSERT_NE(menu, nullptr) << "un clic gauche ouvre le menu";
  // Xvfb's monitors carry no output name: the engine leaves them unnamed.
  const QStringList deuxEcrans{
      "Capturer une zone",
      "Capturer l'écran [Écran sous la souris, —, Écran 1, Écran 2, Tous les écrans]",
      "Capturer une fenêtre",
      "Copier le texte d'une zone",
      "Capturer avec défilement",
      "—",
      "Copier la dernière capture",
      "—",
      "Ouvrir Quillax",
      "Réglages…",
      "—",
      "Quitter Quillax"};
  EXPECT_EQ(libelles(menu).join(" | ").toStdString(), deuxEcrans.join(" | ").toStdString());
  fermerMenu(menu);

  // Leaves a single display while the application runs. The menu opened next must show it without
  // a restart, because it is built at the press.
  outil({"xrandr", "--delmonitor", "DROITE"});
  menu = ouvrirParLIcone(3);
  ASSERT_NE(menu, nullptr) << "un clic droit aussi";
  EXPECT_EQ(libelles(menu).at(1).toStdString(), "Capturer l'écran") << "un seul écran: l'élément simple";
  fermerMenu(menu);
  // Puts the right-hand display back for the tests that follow on the same server: 1280x800
  // pixels, 338x211 mm, starting at x = 1280.
  outil({"xrandr", "--setmonitor", "DROITE", "1280/338x800/211+1280+0", "none"});
}

TEST_F(Bureau, MoteurArreteLeMenuSOuvreQuandMeme) {
  // Waits for the process to be really gone, so that the menu is opened with no engine to answer.
  kill(moteur_.pid(), SIGKILL);
  ASSERT_TRUE(moteur_.attendre_fin(std::chrono::seconds(5)).has_value());
  QMenu* menu = ouvrirParLIcone(1);
  ASSERT_NE(menu, nullptr);
  const QStringList libellesVus = libelles(menu);
  // Twelve entries, separators included, as with two displays: only the screen entry changes, from
  // a submenu to a plain item.
  EXPECT_EQ(libellesVus.size(), 12);
  EXPECT_EQ(libellesVus.at(1).toStdString(), "Capturer l'écran") << "l'élément simple, sans les écrans";
  fermerMenu(menu);
}

TEST_F(Bureau, LesClesDuMenuChoisissentLEcran) {
  // "plein:abc" means the display under the pointer, as the engine tells it.
  const std::int64_t sousLaSouris = attendre(api_.infosEcrans()).ecranSouris;
  // Display numbers start at 1; a 0 here would be mistaken for the whole desktop, which is what
  // "plein:0" captures.
  ASSERT_GE(sousLaSouris, 1);
  const struct {
    const char* cle;
    std::int64_t ecran;
    const char* description;
    int largeur;
  } cas[] = {{"plein:2", 2, "Écran 2", 1280}, {"plein:0", 0, "Bureau complet", 2560},
             {"plein:abc", sousLaSouris, sousLaSouris == 1 ? "Écran 1" : "Écran 2", 1280}};
  // Each key must add exactly one capture, and the newest comes first in the list. Widths tell the
  // cases apart: 1280 for one display, 2 x 1280 = 2560 for the whole desktop.
  for (const auto& c : cas) {
    const std::size_t avant = captures().size();
    attendre(app_->repartiteur().executerCle(QString::fromUtf8(c.cle)));
    const std::vector<Capture> apres = captures();
    ASSERT_EQ(apres.size(), avant + 1) << c.cle;
    EXPECT_TRUE(apres.front().ecran.startsWith(QString::fromUtf8(c.description)))
        << c.cle << ": " << apres.front().ecran.toStdString();
    EXPECT_EQ(apres.front().largeur, c.largeur) << c.cle;
  }
  const std::size_t avant = captures().size();
  attendre(app_->repartiteur().executerCle(QStringLiteral("inconnue")));
  EXPECT_EQ(captures().size(), avant) << "une clé inconnue ne fait rien";
}

TEST_F(Bureau, ReglagesDepuisLeMenuAvecLaFenetreCachee) {
  app_->close();
  ASSERT_FALSE(app_->isVisible()) << "avec une zone de notification, fermer cache";
  QMenu* menu = ouvrirParLIcone(1);
  ASSERT_NE(menu, nullptr);
  QAction* reglages = actionNommee(menu, QStringLiteral("Réglages…"));
  ASSERT_NE(reglages, nullptr);
  // The action is triggered directly, so the menu, which a real click would have closed, is hidden
  // by hand.
  menu->hide();
  reglages->trigger();
  ASSERT_TRUE(QTest::qWaitFor([&] { return app_->isVisible(); }, LIMITE_MS));
  auto* ecran = qobject_cast<QLabel*>(app_->navigateur()->pageCourante());
  ASSERT_NE(ecran, nullptr);
  EXPECT_EQ(ecran->text(), "réglages");
  EXPECT_EQ(app_->navigateur()->profondeur(), 2) << "par-dessus l'écran courant";
}

TEST_F(Bureau, AltSuper2FenetreCacheeLanceLaZoneAvecOuSansVerrNum) {
  app_->close();
  ASSERT_FALSE(app_->isVisible());
  // An X key grab matches an exact set of modifiers and Num Lock counts as one, so a grab of
  // Super+Alt+2 alone would miss the press with the lock on. Off comes first because the key
  // toggles.
  for (bool verrNum : {false, true}) {
    if (verrNum) outil({"xdotool", "key", "Num_Lock"});
    ASSERT_EQ(numLockAllume(), verrNum);
    outil({"xdotool", "key", "super+alt+2"});
    ASSERT_NE(selecteurMontre(), nullptr) << (verrNum ? "avec" : "sans") << " Verr Num";
    annulerSelection();
  }
}

// Quitting must release the shortcuts even though the application object still exists here: the
// key is pressed while app_ is alive, so its destruction cannot be what silences it.
TEST_F(Bureau, ApresQuitterLesRaccourcisNeRepondentPlus) {
  QAction* quitter = nullptr;
  QMenu* menu = ouvrirParLIcone(1);
  ASSERT_NE(menu, nullptr);
  quitter = actionNommee(menu, QStringLiteral("Quitter Quillax"));
  ASSERT_NE(quitter, nullptr);
  menu->hide();
  const std::size_t avant = captures().size();
  quitter->trigger();
  EXPECT_FALSE(app_->isVisible());
  EXPECT_FALSE(app_->tray()->visible());
  outil({"xdotool", "key", "super+alt+1"});
  // The X server has handled the press before it maps a window asked for afterwards, and the
  // application reads its X events in order: once that window is shown, a press still
  // grabbed would have started its capture.
  QWidget temoin;
  temoin.setGeometry(0, 0, 40, 40);
  temoin.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&temoin, LIMITE_MS));
  // Both checks are needed: the first sees a capture under way, the second one that had already
  // ended.
  EXPECT_FALSE(capture_.occupe()) << "Alt+Super+1 ne capture plus";
  EXPECT_EQ(captures().size(), avant);
}

}  // namespace
}  // namespace quillax
