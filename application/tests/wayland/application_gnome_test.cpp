// GNOME asks once whether programs may take screenshots: the application says it waits for
// that answer, in its window and in the desktop's notifications (the window is hidden),
// which is given here with the keyboard as a user would (a virtual one, through Mutter),
// and the capture follows; the settings' button has a refusal forgotten.
#include <QColor>
#include <QImage>
#include <QTest>

#include "capture/copie_par_fenetre.hpp"
#include "ecrans/reglages/ligne_refus_bureau.hpp"
#include "support/attente.hpp"
#include "wayland/application_bureau.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::ApplicationBureau;
using test::LIMITE_BUREAU_MS;

// `commande` run in the session as its user, with its variables (`commande` may start with
// more, NOM=VALEUR).
QStringList dansLaSession(const test::SessionBureau& bureau, const QStringList& commande) {
  QStringList ligne;
  for (const std::string& mot : bureau.lanceur()) ligne << QString::fromStdString(mot);
  ligne << "env" << "-i" << "PATH=/usr/local/bin:/usr/bin:/bin";
  for (const auto& [nom, valeur] : bureau.environnement()) ligne << QString::fromStdString(nom + "=" + valeur);
  return ligne << commande;
}

// What the desktop's notification service is asked, as seen on the session's bus.
class MoniteurNotifications {
 public:
  explicit MoniteurNotifications(const test::SessionBureau& bureau) {
    const QStringList ligne =
        dansLaSession(bureau, {"dbus-monitor", "--session", "interface='org.freedesktop.Notifications'"});
    processus_.start(ligne.front(), ligne.mid(1));
  }
  ~MoniteurNotifications() {
    processus_.kill();
    processus_.waitForFinished();
  }
  // Up once the monitor has said it listens.
  bool pret() { return sortie().contains("NameAcquired") || sortie().contains("NameLost"); }
  const QString& sortie() {
    sortie_ += QString::fromUtf8(processus_.readAllStandardOutput());
    return sortie_;
  }

 private:
  QProcess processus_;
  QString sortie_;
};

TEST_F(ApplicationBureau, LaCaptureAttendLaReponseDuBureauPuisSuit) {
  bureau->fixer_permission_capture(std::nullopt);
  ASSERT_NO_FATAL_FAILURE(lancer());
  MoniteurNotifications notifications(*bureau);
  ASSERT_TRUE(QTest::qWaitFor([&] { return notifications.pret(); }, LIMITE_BUREAU_MS)) << notifications.sortie().toStdString();

  const QStringList plein = commande({"plein"});
  QProcess::execute(plein.front(), plein.mid(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains("Autorisez Quillax dans la fenêtre du bureau…"); },
                              LIMITE_BUREAU_MS))
      << journal().toStdString();
  EXPECT_EQ(images(), 0);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        const QString& vu = notifications.sortie();
        return vu.contains("member=Notify") && vu.contains("string \"Autorisez Quillax dans la fenêtre du bureau…\"");
      },
      LIMITE_BUREAU_MS))
      << notifications.sortie().toStdString();

  // Tab to "Allow", then Return.
  bureau->executer({(test::dossierProgrammes() / fs::path(QUILLAX_CLAVIER_DISTANT).filename()).string(), "ff09", "ff0d"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return images() == 1; }, LIMITE_BUREAU_MS)) << journal().toStdString();
  EXPECT_EQ(bureau->permission_capture(), "yes");
  // Answered, the question's notification goes.
  EXPECT_TRUE(QTest::qWaitFor([&] { return notifications.sortie().contains("member=CloseNotification"); }, LIMITE_BUREAU_MS))
      << notifications.sortie().toStdString() << journal().toStdString();
}

// The window picker's "Choisir dans le bureau…" hands the choice to GNOME's own dialog; the
// whole screen chosen there is stored as a display capture.
TEST_F(ApplicationBureau, LaFenetreSeChoisitDansLeBureau) {
  bureau->fixer_permission_capture("yes");
  ASSERT_NO_FATAL_FAILURE(lancer());
  // Out of the overview, where the desktop's dialog would never get the focus its preview waits for.
  montrerLApercu(false);
  const QStringList fenetre = commande({"fenetre"});
  QProcess::execute(fenetre.front(), fenetre.mid(1));
  const std::string pilote = (test::dossierProgrammes() / fs::path(QUILLAX_PILOTE_ACCESSIBLE).filename()).string();
  bureau->executer({"/usr/bin/python3", pilote, "Quillax", "presser=Choisir dans le bureau"});
  bureau->executer({"/usr/bin/python3", pilote, "xdg-desktop-portal-gnome", "presser=Take", "focus=Cancel", "presser=Share"});
  const test::VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
  ApiQuillax api;
  std::optional<Capture> capture;
  // The picture's file comes before its record.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (capture = test::attendre(api.derniere())).has_value(); }, LIMITE_BUREAU_MS))
      << journal().toStdString();
  EXPECT_EQ(capture->mode, QStringLiteral("plein"));
  EXPECT_EQ(capture->ecran, QStringLiteral("Choisie dans le bureau"));
}

// The user types in the overview's search (a keyboard in the seat) when the capture with
// automatic copy runs: the shell keeps the keyboard, wl-copy waits for a focus that never
// comes and the window shown again gets none either. The desktop's notification offers to
// show the window; once the user has pressed its button with the pointer and left the
// overview, the window has the focus and the picture is copied, without a second ask.
TEST_F(ApplicationBureau, LaCopieAutomatiqueAttendLaFenetreAuPremierPlan) {
  bureau->fixer_permission_capture("yes");
  ASSERT_NO_FATAL_FAILURE(lancer());
  copierApresCapture();
  const fs::path lue = bureau->dossier() / "presse-papiers-attendue.png";
  const fs::path tape = bureau->dossier() / "recherche-tapee";
  test::UtilisateurBureau utilisateur(*bureau, {"clavier", "apercu", "chercher=h", QString::fromStdString("pret=" + tape.string()),
                                                QStringLiteral("survoler=") + MESSAGE_COPIE_A_AFFICHER.left(30),
                                                QStringLiteral("cliquer=") + BOUTON_AFFICHER_QUILLAX,
                                                QString::fromStdString("presse-papiers=" + lue.string())});
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(tape); }, LIMITE_BUREAU_MS)) << utilisateur.sortie().toStdString();
  const QStringList plein = commande({"plein"});
  QProcess::execute(plein.front(), plein.mid(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return utilisateur.sortie().contains("fait: cliquer="); }, LIMITE_BUREAU_MS))
      << utilisateur.sortie().toStdString() << journal().toStdString();
  EXPECT_FALSE(journal().contains("copie par la fenêtre: capture 1 copiée")) << journal().toStdString();
  // The user leaves the overview.
  montrerLApercu(false);
  EXPECT_TRUE(utilisateur.finir(LIMITE_BUREAU_MS)) << utilisateur.sortie().toStdString() << journal().toStdString();
  EXPECT_EQ(test::taillePng(lue), QSize(test::LARGEUR_ECRAN_BUREAU, test::HAUTEUR_ECRAN_BUREAU));
  EXPECT_TRUE(journal().contains("moteur (erreurs): Échec: wl-copy ne répond pas")) << journal().toStdString();
  EXPECT_TRUE(journal().contains("copie par la fenêtre: proposée pour la capture 1")) << journal().toStdString();
  EXPECT_TRUE(journal().contains("copie par la fenêtre: capture 1 copiée")) << journal().toStdString();
}

// The settings' button has the desktop forget a refusal, through the engine the
// application started.
TEST_F(ApplicationBureau, LeBoutonDesReglagesFaitOublierLeRefus) {
  ASSERT_NO_FATAL_FAILURE(lancer());
  bureau->fixer_permission_capture("no");
  // The engine's token is in the application's data folder.
  const test::VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
  ApiQuillax api;
  LigneRefusBureau ligne(api);
  ligne.bouton()->click();
  EXPECT_FALSE(ligne.bouton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ligne.bouton()->isEnabled(); }, LIMITE_BUREAU_MS));
  EXPECT_EQ(bureau->permission_capture(), std::nullopt);
}

// A window of the test's own, of one colour, at a fixed size; the desktop says when it has
// the focus.
class FenetreDeLUtilisateur {
 public:
  static constexpr QSize TAILLE{400, 300};
  static constexpr QRgb COULEUR = qRgb(0x2e, 0x8b, 0x57);

  explicit FenetreDeLUtilisateur(const test::SessionBureau& bureau) {
    const fs::path programme = test::dossierProgrammes() / fs::path(QUILLAX_FENETRE_UNIE).filename();
    // Without the decoration Qt draws itself, the window is its colour and nothing else.
    const QStringList ligne = dansLaSession(
        bureau, {"QT_QPA_PLATFORM=wayland", "QT_WAYLAND_DISABLE_WINDOWDECORATION=1",
                 QString::fromStdString(programme.string()), QString::number(TAILLE.width()),
                 QString::number(TAILLE.height()), QColor(COULEUR).name()});
    processus_.start(ligne.front(), ligne.mid(1));
  }
  ~FenetreDeLUtilisateur() {
    processus_.kill();
    processus_.waitForFinished();
  }
  bool active() {
    sortie_ += QString::fromUtf8(processus_.readAllStandardOutput());
    return sortie_.endsWith(QStringLiteral("\nactive\n")) || sortie_ == QStringLiteral("active\n");
  }
  const QString& sortie() const { return sortie_; }

 private:
  QProcess processus_;
  QString sortie_;
};

// An area drawn with the pointer in Quillax's own selector, over the display the portal
// grabbed, is the capture stored.
TEST_F(ApplicationBureau, LaZoneTireeDansLeSelecteurEstLaCapture) {
  bureau->fixer_permission_capture("yes");
  ASSERT_NO_FATAL_FAILURE(lancer());
  montrerLApercu(false);
  const QStringList zone = commande({"zone"});
  QProcess::execute(zone.front(), zone.mid(1));
  // The selector takes a drag once it shows the display's picture, which follows the grab: a
  // drag that came before it is tried again.
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains("\"POST /api/captures\" 201"); }, LIMITE_BUREAU_MS))
      << journal().toStdString();
  const QString choisie = QStringLiteral("capture zone: 300x150 à 100,120");
  for (int essai = 0; essai < 3 && !journal().contains(choisie); ++essai) {
    test::UtilisateurBureau pointeur(*bureau, {QStringLiteral("tirer=100,120,400,270")});
    ASSERT_TRUE(pointeur.finir(LIMITE_BUREAU_MS)) << pointeur.sortie().toStdString();
    QTest::qWaitFor([&] { return journal().contains(choisie); }, LIMITE_BUREAU_MS / 10);
  }
  ASSERT_TRUE(journal().contains(choisie)) << journal().toStdString();
  const test::VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
  ApiQuillax api;
  std::optional<Capture> capture;
  ASSERT_TRUE(QTest::qWaitFor([&] { return (capture = test::attendre(api.derniere())).has_value(); }, LIMITE_BUREAU_MS))
      << journal().toStdString();
  EXPECT_EQ(capture->mode, QStringLiteral("zone"));
  EXPECT_EQ(QSize(capture->largeur, capture->hauteur), QSize(300, 150));
}

// The window picker's "Choisir dans le bureau…" over the user's window, then GNOME's own
// dialog, whose options are chosen with their keys (Alt and the underlined letter), as a
// user does, once the dialog has the focus.
class ChoixDansLeBureau : public ApplicationBureau {
 protected:
  void SetUp() override {
    ApplicationBureau::SetUp();
    if (IsSkipped() || HasFatalFailure()) return;
    bureau->fixer_permission_capture("yes");
    ASSERT_NO_FATAL_FAILURE(lancer());
    utilisateur_.emplace(*bureau);
    // Headless GNOME may show its overview, where no window has the focus.
    montrerLApercu(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return utilisateur_->active(); }, LIMITE_BUREAU_MS))
        << utilisateur_->sortie().toStdString();
  }

  void piloter(const std::string& programme, const std::vector<std::string>& etapes) const {
    const fs::path pilote = test::dossierProgrammes() / fs::path(QUILLAX_PILOTE_ACCESSIBLE).filename();
    std::vector<std::string> commande{"/usr/bin/python3", pilote.string(), programme};
    commande.insert(commande.end(), etapes.begin(), etapes.end());
    bureau->executer(commande);
  }

  // The desktop's dialog opened from the picker; the user's `etapes` at the virtual keyboard
  // and pointer begin once the shell says the dialog has the focus. The keyboard is in the
  // seat before the dialog opens: keys typed before a program has taken it are lost.
  void ouvrirLeDialogueDuBureau(const QStringList& etapes) {
    QStringList suite{QStringLiteral("clavier"), QStringLiteral("focalise=Portal")};
    suite << etapes;
    pointeur_.emplace(*bureau, suite);
    ASSERT_FALSE(HasFailure());
    const QStringList fenetre = commande({"fenetre"});
    QProcess::execute(fenetre.front(), fenetre.mid(1));
    piloter("Quillax", {"presser=Choisir dans le bureau"});
    const QString premiere = etapes.isEmpty() ? suite.last() : etapes.front();
    ASSERT_TRUE(QTest::qWaitFor([&] { return pointeur_->sortie().contains("fait: " + premiere); }, LIMITE_BUREAU_MS))
        << pointeur_->sortie().toStdString();
  }

  // The capture stored, once there is one, and its picture.
  std::optional<Capture> capture() {
    const test::VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
    ApiQuillax api;
    std::optional<Capture> capture;
    // The picture's file comes before its record.
    EXPECT_TRUE(
        QTest::qWaitFor([&] { return (capture = test::attendre(api.derniere())).has_value(); }, LIMITE_BUREAU_MS))
        << journal().toStdString();
    if (capture) image_.loadFromData(test::attendre(api.imageBytes(capture->id)), "PNG");
    return capture;
  }

  static constexpr const char* PORTAIL = "xdg-desktop-portal-gnome";
  std::optional<FenetreDeLUtilisateur> utilisateur_;
  std::optional<test::UtilisateurBureau> pointeur_;
  QImage image_;
};

// GNOME's "current window" is the focused one: Quillax's windows are out of the way while its
// dialog runs, so it is the window the user worked in.
TEST_F(ChoixDansLeBureau, LaFenetreCouranteEstCelleDeLUtilisateur) {
  // Alt+W: "Grab the current _window".
  ASSERT_NO_FATAL_FAILURE(ouvrirLeDialogueDuBureau({"touches=ffe9+77"}));
  // "Take Screenshot", then "Share" on the preview, which comes with the focus on its "Cancel".
  piloter(PORTAIL, {"coche=Grab the current _window", "presser=Take", "focus=Cancel", "presser=Share"});
  const std::optional<Capture> prise = capture();
  ASSERT_TRUE(prise);
  EXPECT_EQ(prise->mode, QStringLiteral("fenetre"));
  EXPECT_EQ(prise->ecran, QStringLiteral("Choisie dans le bureau"));
  ASSERT_EQ(image_.size(), FenetreDeLUtilisateur::TAILLE);
  int autres = 0;
  for (int y = 0; y < image_.height(); ++y)
    for (int x = 0; x < image_.width(); ++x)
      autres += (image_.pixel(x, y) & RGB_MASK) != (FenetreDeLUtilisateur::COULEUR & RGB_MASK);
  EXPECT_EQ(autres, 0) << "pixels d'une autre couleur que la fenêtre de l'utilisateur";
}

// The area dragged with the virtual pointer in the shell's selection overlay is the capture.
TEST_F(ChoixDansLeBureau, LaZoneTireeDansLeBureau) {
  // Alt+A: "Select _area to grab"; the overlay counts both ends of the drag: 300 x 150.
  ASSERT_NO_FATAL_FAILURE(ouvrirLeDialogueDuBureau({"touches=ffe9+61", "glisser=100,120,399,269"}));
  piloter(PORTAIL, {"coche=Select _area", "presser=Take"});
  ASSERT_TRUE(pointeur_->finir(LIMITE_BUREAU_MS)) << pointeur_->sortie().toStdString();
  piloter(PORTAIL, {"focus=Cancel", "presser=Share"});
  const std::optional<Capture> prise = capture();
  ASSERT_TRUE(prise);
  EXPECT_EQ(prise->mode, QStringLiteral("fenetre"));
  EXPECT_EQ(prise->ecran, QStringLiteral("Choisie dans le bureau"));
  EXPECT_EQ(image_.size(), QSize(300, 150));
}

// Cancelled in the desktop's dialog, Quillax's window, hidden while the dialog ran, comes
// back with the focus (and says the capture was cancelled).
TEST_F(ChoixDansLeBureau, AnnuleDansLeBureauLaFenetreRevient) {
  ASSERT_NO_FATAL_FAILURE(ouvrirLeDialogueDuBureau({}));
  piloter(PORTAIL, {"presser=Cancel"});
  piloter("Quillax", {"active=Quillax"});
  EXPECT_EQ(images(), 0);
}

}  // namespace
}  // namespace quillax
