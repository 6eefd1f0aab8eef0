// GNOME asks once whether programs may take screenshots: the application says it waits for
// that answer, in its window and in the desktop's notifications (the window is hidden),
// which is given here with the keyboard as a user would (a virtual one, through Mutter),
// and the capture follows; the settings' button has a refusal forgotten.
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

// What the desktop's notification service is asked, as seen on the session's bus.
class MoniteurNotifications {
 public:
  explicit MoniteurNotifications(const test::SessionBureau& bureau) {
    QStringList ligne;
    for (const std::string& mot : bureau.lanceur()) ligne << QString::fromStdString(mot);
    ligne << "env" << "-i" << "PATH=/usr/local/bin:/usr/bin:/bin";
    for (const auto& [nom, valeur] : bureau.environnement()) ligne << QString::fromStdString(nom + "=" + valeur);
    ligne << "dbus-monitor" << "--session" << "interface='org.freedesktop.Notifications'";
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

}  // namespace
}  // namespace quillax
