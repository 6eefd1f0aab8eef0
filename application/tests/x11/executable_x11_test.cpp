// The quillax executable on a private X server with openbox: quit from the tray menu,
// actions handed over from the command line, and closing the window where no tray exists.
// It runs on the application's fixed port.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTest>
#include <cstdlib>
#include <optional>

#include "bureau/instance_unique.hpp"
#include "capture/bureau_x11.hpp"
#include "moteur/api.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/ecran_x11.hpp"
#include "support/processus.hpp"
#include "support/trayer.hpp"
#include "support/xvfb.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::enfants;
using test::outil;
using test::vivant;

constexpr int LIMITE_MS = 20000;

class ExecutableX11 : public testing::Test {
 protected:
  void SetUp() override {
    ASSERT_EQ(attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre";
    // The data folder is the program's: a test reads only the lines written after it began.
    debutJournal_ = QFileInfo(dossierDonnees() + "/app.log").size();
  }
  void TearDown() override {
    if (trayer_ > 0) {
      kill(trayer_, SIGKILL);
      waitpid(trayer_, nullptr, 0);
    }
    if (application_.state() != QProcess::NotRunning) {
      application_.kill();
      application_.waitForFinished();
    }
    if (moteur_ && vivant(*moteur_)) {
      kill(static_cast<pid_t>(*moteur_), SIGKILL);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !vivant(*moteur_); }, 5000)) << "moteur tué mais encore là";
    }
  }

  QProcessEnvironment environnement() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QUILLAX_BACKEND"));
    return env;
  }
  // Starts the application and waits until its engine has served the startup screen.
  void demarrer(const QStringList& arguments = {}) {
    const qsizetype servis = journal().count("\"GET /api/autorisations\" 200");
    application_.setProcessEnvironment(environnement());
    application_.start(QString::fromUtf8(QUILLAX_EXE), arguments);
    ASSERT_TRUE(application_.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          const auto liste = enfants(application_.processId());
          if (liste.isEmpty() || journal().count("\"GET /api/autorisations\" 200") == servis) return false;
          moteur_ = liste.first();
          return true;
        },
        LIMITE_MS))
        << journal().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([] { return test::fenetres_listees().find("Quillax") != std::string::npos; }, LIMITE_MS));
  }
  // Another launch of the executable with these arguments, to its end.
  struct Issue {
    int statut = -1;
    QString erreurs;
  };
  Issue lancer(const QStringList& arguments) const {
    QProcess seconde;
    seconde.setProcessEnvironment(environnement());
    seconde.start(QString::fromUtf8(QUILLAX_EXE), arguments);
    if (!seconde.waitForFinished(10000)) {
      seconde.kill();
      seconde.waitForFinished();
      return {-1, QStringLiteral("pas fini en 10 s")};
    }
    return {seconde.exitCode(), QString::fromLocal8Bit(seconde.readAllStandardError())};
  }
  bool finit() {
    return application_.waitForFinished(LIMITE_MS) && application_.exitStatus() == QProcess::NormalExit &&
           application_.exitCode() == 0;
  }
  bool moteurParti() const {
    return moteur_ && QTest::qWaitFor([&] { return !vivant(*moteur_); }, 5000);
  }
  QString journal() const {
    QFile fichier(dossierDonnees() + "/app.log");
    if (!fichier.open(QIODevice::ReadOnly)) return {};
    return QString::fromUtf8(fichier.readAll().mid(debutJournal_));
  }
  qsizetype lignes(const QString& texte) const { return journal().count("  " + texte + "\n"); }
  bool attendreLignes(const QString& texte, qsizetype nombre) const {
    return QTest::qWaitFor([&] { return lignes(texte) == nombre; }, LIMITE_MS);
  }

  ApiQuillax api_;
  qint64 debutJournal_ = 0;
  pid_t trayer_ = -1;
  QProcess application_;
  std::optional<qint64> moteur_;
};

// The application's windows shown on the screen (the tray icon, the main window, a menu).
int fenetresVisibles() {
  const std::string liste = outil({"bash", "-c", "xdotool search --onlyvisible --class '^quillax$' || true"});
  return static_cast<int>(QString::fromStdString(liste).split('\n', Qt::SkipEmptyParts).size());
}

// The window may change under xprop's feet (hidden, shown again): that only means "not yet".
bool pleinEcran() {
  return outil({"bash", "-c", "xprop -name Quillax _NET_WM_STATE 2>/dev/null || true"}).find(
             "_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

TEST_F(ExecutableX11, QuitterDepuisLeMenuNeLaisseRienTourner) {
  trayer_ = test::lancerTrayer();
  demarrer();
  QRect trayer;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (trayer = test::zoneTrayer()).isValid(); }, LIMITE_MS));
  // Closing only hides: the tray icon brings the menu.
  outil({"wmctrl", "-c", "Quillax"});
  ASSERT_TRUE(QTest::qWaitFor([] { return test::fenetres_listees().find("Quillax") == std::string::npos; }, LIMITE_MS));
  ASSERT_EQ(application_.state(), QProcess::Running) << "avec une zone de notification, fermer cache";
  const int fenetres = fenetresVisibles();
  const qsizetype listages = journal().count("\"GET /api/ecrans\" 200");
  const QPoint icone = trayer.center();
  outil({"xdotool", "mousemove", std::to_string(icone.x()), std::to_string(icone.y()), "click", "1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().count("\"GET /api/ecrans\" 200") > listages; }, LIMITE_MS))
      << "le menu se refait à l'appui";
  ASSERT_TRUE(QTest::qWaitFor([&] { return fenetresVisibles() > fenetres; }, LIMITE_MS)) << "le menu s'ouvre";
  // The last item, "Quitter Quillax".
  outil({"xdotool", "key", "Up"});
  outil({"xdotool", "key", "Return"});
  EXPECT_TRUE(finit()) << journal().toStdString();
  EXPECT_TRUE(moteurParti()) << "le moteur part avec l'application";
}

// Where the main window's content lies on the screen; empty while it is not shown.
QRect placeFenetre() {
  const std::string ids = outil({"bash", "-c", "xdotool search --onlyvisible --name '^Quillax$' || true"});
  for (const QString& id : QString::fromStdString(ids).split('\n', Qt::SkipEmptyParts))
    if (const QRect place = test::placeX11(id); place.width() > 1) return place;
  return {};
}

TEST_F(ExecutableX11, LaFenetreGardeSaPlaceDeZoneEnZone) {
  // openbox takes its frame off a hidden window; the window, placed by its frame, then came
  // back from the second area capture on higher by its title bar.
  demarrer();
  QRect place;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (place = placeFenetre()).isValid(); }, LIMITE_MS));
  for (int tour = 1; tour <= 3; ++tour) {
    EXPECT_EQ(lancer({QStringLiteral("zone")}).statut, 0);
    ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS)) << "tour " << tour;
    outil({"xdotool", "key", "Escape"});
    ASSERT_TRUE(attendreLignes(QStringLiteral("capture zone: annulée"), tour)) << "tour " << tour;
    QRect vue;
    EXPECT_TRUE(QTest::qWaitFor([&] { return (vue = placeFenetre()) == place; }, 5000))
        << "tour " << tour << ": attendue à " << place.x() << "," << place.y() << ", vue à " << vue.x() << ","
        << vue.y();
  }
}

bool maximisee() {
  return outil({"bash", "-c", "xprop -name Quillax _NET_WM_STATE 2>/dev/null || true"}).find(
             "_NET_WM_STATE_MAXIMIZED_VERT") != std::string::npos;
}

TEST_F(ExecutableX11, UneZoneSelectionneeRendLaFenetreASaPlaceEtMaximisee) {
  trayer_ = test::lancerTrayer();
  demarrer();
  QRect place;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (place = placeFenetre()).isValid(); }, LIMITE_MS));
  // Closed to the tray first, as a user keeps it between captures.
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::zoneTrayer().isValid(); }, LIMITE_MS));
  outil({"wmctrl", "-c", "Quillax"});
  ASSERT_TRUE(QTest::qWaitFor([] { return !placeFenetre().isValid(); }, LIMITE_MS));
  // The second one starts from the window the first one brought back with its editor.
  for (int tour = 1; tour <= 2; ++tour) {
    // Refused while the previous one still crops (status 3), taken once its editor is open.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lancer({QStringLiteral("zone")}).statut == 0; }, LIMITE_MS));
    ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS));
    outil({"xdotool", "mousemove", "200", "200", "mousedown", "1"});
    for (const char* x : {"260", "340", "420"}) outil({"xdotool", "mousemove", x, "330"});
    outil({"xdotool", "mouseup", "1"});
    ASSERT_TRUE(attendreLignes(QStringLiteral("capture zone: 220x130 à 200,200"), tour)) << journal().toStdString();
    QRect vue;
    EXPECT_TRUE(QTest::qWaitFor([&] { return !pleinEcran() && (vue = placeFenetre()) == place; }, 5000))
        << "tour " << tour << ": attendue à " << place.x() << "," << place.y() << " " << place.width() << "x"
        << place.height() << ", vue à " << vue.x() << "," << vue.y() << " " << vue.width() << "x" << vue.height();
  }

  outil({"wmctrl", "-r", "Quillax", "-b", "add,maximized_vert,maximized_horz"});
  ASSERT_TRUE(QTest::qWaitFor(maximisee, LIMITE_MS));
  EXPECT_EQ(lancer({QStringLiteral("zone")}).statut, 0);
  ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS));
  outil({"xdotool", "key", "Escape"});
  ASSERT_TRUE(attendreLignes(QStringLiteral("capture zone: annulée"), 1));
  EXPECT_TRUE(QTest::qWaitFor([] { return !pleinEcran() && maximisee(); }, 5000)) << "de nouveau maximisée";
}

// `quillax texte` over a window showing large text: the selected area's text goes to the
// clipboard, the library keeps nothing, the window stays in the tray.
TEST_F(ExecutableX11, TexteDUneZoneAuPressePapiers) {
  trayer_ = test::lancerTrayer();
  test::DossierTemporaire dossier;
  const std::string image = (dossier.chemin() / "bonjour.png").string();
  ASSERT_EQ(std::system(("convert -size 640x160 xc:white -font DejaVu-Sans -pointsize 56 -fill '#202020' "
                         "-annotate +30+100 'Bonjour le monde' " + image).c_str()), 0);
  QProcess affichage;
  affichage.start(QStringLiteral("display"), {QStringLiteral("-geometry"), QStringLiteral("+100+100"),
                                               QStringLiteral("-title"), QStringLiteral("bonjour"),
                                               QString::fromStdString(image)});
  ASSERT_TRUE(QTest::qWaitFor([] { return test::fenetres_listees().find("bonjour") != std::string::npos; }, LIMITE_MS));
  demarrer();
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::zoneTrayer().isValid(); }, LIMITE_MS));
  outil({"wmctrl", "-c", "Quillax"});
  ASSERT_TRUE(QTest::qWaitFor([] { return !placeFenetre().isValid(); }, LIMITE_MS));
  const std::optional<Capture> avant = attendre(api_.derniere());

  EXPECT_EQ(lancer({QStringLiteral("texte")}).statut, 0);
  ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS));
  // Inside the picture, below the window's title.
  outil({"xdotool", "mousemove", "110", "145", "mousedown", "1"});
  for (const char* x : {"300", "500", "730"}) outil({"xdotool", "mousemove", x, "265"});
  outil({"xdotool", "mouseup", "1"});
  ASSERT_TRUE(attendreLignes(QStringLiteral("texte d'une zone: Texte copié: « Bonjour le monde »"), 1))
      << journal().toStdString();
  EXPECT_TRUE(QTest::qWaitFor(
      [] { return outil({"xclip", "-o", "-selection", "clipboard"}) == "Bonjour le monde"; }, LIMITE_MS))
      << outil({"xclip", "-o", "-selection", "clipboard"});
  EXPECT_TRUE(QTest::qWaitFor([] { return !pleinEcran() && !placeFenetre().isValid(); }, 5000))
      << "la fenêtre reste dans la zone de notification";
  // Neither a new capture nor the temporary one is left in the library.
  const std::optional<Capture> apres = attendre(api_.derniere());
  EXPECT_EQ(apres ? apres->id : 0, avant ? avant->id : 0);
  affichage.kill();
  affichage.waitForFinished();
}

// Escape in an area capture started from the tray leaves the window there; it used to come up.
TEST_F(ExecutableX11, UneZoneAnnuleeDepuisLeTrayLaisseLaFenetreDansLeTray) {
  trayer_ = test::lancerTrayer();
  demarrer();
  ASSERT_TRUE(QTest::qWaitFor([] { return placeFenetre().isValid(); }, LIMITE_MS));
  ASSERT_TRUE(QTest::qWaitFor([] { return test::zoneTrayer().isValid(); }, LIMITE_MS));
  outil({"wmctrl", "-c", "Quillax"});
  ASSERT_TRUE(QTest::qWaitFor([] { return !placeFenetre().isValid(); }, LIMITE_MS));
  for (int tour = 1; tour <= 2; ++tour) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return lancer({QStringLiteral("zone")}).statut == 0; }, LIMITE_MS));
    ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS)) << "tour " << tour;
    outil({"xdotool", "key", "Escape"});
    ASSERT_TRUE(attendreLignes(QStringLiteral("capture zone: annulée"), tour)) << "tour " << tour;
    EXPECT_TRUE(QTest::qWaitFor([] { return !pleinEcran() && !placeFenetre().isValid(); }, 5000))
        << "tour " << tour << ": la fenêtre est revenue";
  }
}

TEST_F(ExecutableX11, ActionsDeLaLigneDeCommande) {
  const QString debut = QStringLiteral("capture zone: début");
  const QString annulee = QStringLiteral("capture zone: annulée");
  // Not running yet: it starts, then runs the action.
  demarrer({QStringLiteral("zone")});
  ASSERT_TRUE(attendreLignes(debut, 1)) << journal().toStdString();
  ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS)) << "le sélecteur couvre l'écran";
  outil({"xdotool", "key", "Escape"});
  ASSERT_TRUE(attendreLignes(annulee, 1)) << journal().toStdString();
  ASSERT_TRUE(QTest::qWaitFor([] { return !pleinEcran(); }, LIMITE_MS));

  const Issue confiee = lancer({QStringLiteral("zone")});
  EXPECT_EQ(confiee.statut, 0) << confiee.erreurs.toStdString();
  ASSERT_TRUE(attendreLignes(debut, 2)) << "l'instance en cours lance la zone";
  ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS));
  outil({"xdotool", "key", "Escape"});
  ASSERT_TRUE(attendreLignes(annulee, 2));

  // The application's own lines: the engine's requests may still come in meanwhile.
  auto lignesApplication = [&] {
    QStringList propres;
    for (const QString& ligne : journal().split('\n'))
      if (!ligne.contains(QStringLiteral("  moteur ("))) propres << ligne;
    return propres.join('\n').toStdString();
  };
  const std::string avant = lignesApplication();
  for (const QStringList& mauvaise : {QStringList{"bidule"}, QStringList{"plein", "--ecran", "abc"},
                                      QStringList{"quitter"}}) {
    const Issue refusee = lancer(mauvaise);
    EXPECT_EQ(refusee.statut, 2) << mauvaise.join(' ').toStdString();
    EXPECT_TRUE(refusee.erreurs.startsWith("quillax: ")) << refusee.erreurs.toStdString();
  }
  // The instance takes its callers in the order they came: once a launch made after those
  // has been carried out, anything they had sent would have been too.
  ASSERT_EQ(lancer({QStringLiteral("zone")}).statut, 0) << "l'instance, libre, prend la zone lancée ensuite";
  ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS));
  outil({"xdotool", "key", "Escape"});
  ASSERT_TRUE(attendreLignes(annulee, 3));
  EXPECT_EQ(application_.state(), QProcess::Running);
  const std::string apres = lignesApplication();
  ASSERT_EQ(apres.substr(0, avant.size()), avant);
  QStringList ajoutees;
  for (const QString& ligne : QString::fromStdString(apres.substr(avant.size())).split('\n', Qt::SkipEmptyParts))
    ajoutees << ligne.section(QStringLiteral("  "), 1);
  EXPECT_EQ(ajoutees, QStringList({debut, annulee})) << "l'instance n'a reçu que la zone lancée ensuite";
}

// An open editor does not hold the captures back; a grab or a selection under way does, and
// the command line says so.
TEST_F(ExecutableX11, UneCaptureSurUnEditeurOuvertEtUneRefuseePendantLaSelection) {
  const QString capturee = QStringLiteral("\"POST /api/captures\" 201");
  demarrer();
  for (int tour = 1; tour <= 2; ++tour) {
    const Issue plein = lancer({QStringLiteral("plein")});
    EXPECT_EQ(plein.statut, 0) << plein.erreurs.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return journal().count(capturee) == tour; }, LIMITE_MS))
        << "capture " << tour << " faite, l'éditeur de la précédente ouvert\n"
        << journal().toStdString();
  }
  EXPECT_EQ(lancer({QStringLiteral("zone")}).statut, 0);
  ASSERT_TRUE(QTest::qWaitFor(pleinEcran, LIMITE_MS)) << "le sélecteur par-dessus les éditeurs";
  const Issue refusee = lancer({QStringLiteral("plein")});
  EXPECT_EQ(refusee.statut, STATUT_ACTION_REFUSEE);
  EXPECT_TRUE(refusee.erreurs.contains(QStringLiteral("une capture est déjà en cours"))) << refusee.erreurs.toStdString();
  outil({"xdotool", "key", "Escape"});
  ASSERT_TRUE(attendreLignes(QStringLiteral("capture zone: annulée"), 1));
  EXPECT_EQ(journal().count(capturee), 3) << "deux captures et la temporaire de la zone, pas une de plus";
}

// A display that does not exist: display 1 is captured, and both the command line and the
// application say so.
TEST_F(ExecutableX11, PleinSurUnEcranAbsentLeDit) {
  demarrer();
  const Issue plein = lancer({QStringLiteral("plein"), QStringLiteral("--ecran"), QStringLiteral("7")});
  EXPECT_EQ(plein.statut, 0);
  EXPECT_EQ(plein.erreurs, "quillax: L'écran 7 n'existe pas: l'écran 1 sera capturé.\n");
  EXPECT_TRUE(attendreLignes(QStringLiteral("capture plein: L'écran 7 n'existe pas: l'écran 1 a été capturé."), 1))
      << journal().toStdString();
  // The first capture may still be opening its editor: the second is then refused, and tried again.
  Issue present;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        present = lancer({QStringLiteral("plein"), QStringLiteral("--ecran"), QStringLiteral("1")});
        return present.statut != STATUT_ACTION_REFUSEE;
      },
      LIMITE_MS));
  EXPECT_EQ(present.statut, 0);
  EXPECT_EQ(present.erreurs, "") << "l'écran existe: rien à dire";
}

TEST_F(ExecutableX11, SansZoneDeNotificationFermerFinitTout) {
  demarrer();
  outil({"wmctrl", "-c", "Quillax"});
  EXPECT_TRUE(finit()) << journal().toStdString();
  EXPECT_TRUE(moteurParti());
}

}  // namespace
}  // namespace quillax
