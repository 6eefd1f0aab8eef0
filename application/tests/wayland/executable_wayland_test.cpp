// The quillax executable under sway, run as the compositor's user on Qt's Wayland platform:
// its window opens, an area capture handed over from the command line goes full screen on
// the display under the pointer (the first: Wayland does not tell where the pointer is),
// and Escape typed through the compositor cancels it once the selector has the keyboard.
// It runs on the application's fixed port.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <optional>

#include "moteur/api.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/environnement_wayland.hpp"
#include "support/fenetres_sway.hpp"
#include "support/processus.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;

constexpr int LIMITE_MS = 20000;

class ExecutableWayland : public testing::Test {
 protected:
  void SetUp() override {
    if (!test::swayCourant()) GTEST_SKIP() << test::raisonSansWayland();
    ASSERT_EQ(attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre";
    sway().donner(donnees_.chemin());
    executable_ = installer();
  }
  void TearDown() override {
    if (application_.state() == QProcess::NotRunning) return;
    const QList<qint64> moteurs = test::enfants(application_.processId());
    application_.kill();
    application_.waitForFinished();
    for (const qint64 moteur : moteurs) kill(static_cast<pid_t>(moteur), SIGKILL);
    EXPECT_TRUE(QTest::qWaitFor([&] { return std::none_of(moteurs.begin(), moteurs.end(), test::vivant); }, 5000))
        << "moteurs tués mais encore là";
  }

  static test::SessionSway& sway() { return *test::swayCourant(); }

  // The executable, its library, the engine and its modules in one folder of the session's
  // user: the build tree may be out of its reach.
  static fs::path installer() {
    const fs::path dossier = sway().installer(QUILLAX_BACKEND_EXE).parent_path();
    sway().installer(QUILLAX_EXE);
    fs::copy_file(QUILLAX_APP_LIB, dossier / fs::path(QUILLAX_APP_LIB).filename(),
                  fs::copy_options::overwrite_existing);
    sway().donner(dossier);
    return dossier / fs::path(QUILLAX_EXE).filename();
  }

  // The command line that runs the executable in the session as its user.
  QStringList commande(const QStringList& arguments) const {
    QStringList ligne;
    for (const std::string& mot : sway().lanceur()) ligne << QString::fromStdString(mot);
    ligne << "env" << "-i" << "PATH=/usr/local/bin:/usr/bin:/bin" << "QT_QPA_PLATFORM=wayland"
          << "LD_LIBRARY_PATH=" + QString::fromStdString(executable_.parent_path().string())
          << "QUILLAX_DONNEES=" + QString::fromStdString(donnees_.chemin().string());
    for (const auto& [nom, valeur] : sway().environnement())
      ligne << QString::fromStdString(nom + "=" + (nom == "HOME" ? donnees_.chemin().string() : valeur));
    ligne << QString::fromStdString(executable_.string()) << arguments;
    return ligne;
  }

  std::optional<test::FenetreSway> fenetre() const {
    return test::fenetreSway(sway(), application_.processId());
  }

  QString journal() const {
    QFile fichier(QString::fromStdString((donnees_.chemin() / "app.log").string()));
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
  }

  test::DossierTemporaire donnees_;
  fs::path executable_;
  ApiQuillax api_;
  QProcess application_;
};

TEST_F(ExecutableWayland, LaZoneVaEnPleinEcranSurLePremierEcranPuisEchapLAnnule) {
  // The window opens where the focus is: on the other output.
  sway().executer({"swaymsg", "focus", "output", "HEADLESS-2"});
  const QStringList lancement = commande({});
  application_.setProcessChannelMode(QProcess::ForwardedChannels);
  application_.start(lancement.front(), lancement.mid(1));
  ASSERT_TRUE(application_.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return fenetre() && fenetre()->sortie == "HEADLESS-2"; }, LIMITE_MS))
      << journal().toStdString();

  const QStringList zone = commande({"zone"});
  QProcess::execute(zone.front(), zone.mid(1));
  const QRect premiere = test::sortieSway(sway(), "HEADLESS-1");
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        const auto vue = fenetre();
        return vue && vue->pleinEcran && vue->sortie == "HEADLESS-1" && vue->rect == premiere;
      },
      LIMITE_MS))
      << "sway la voit sur " << (fenetre() ? fenetre()->sortie.toStdString() : "aucune sortie") << "\n"
      << journal().toStdString();

  // The compositor keeps the keyboard where the user is until the pointer goes to the
  // selector's output, as the user's hand does to drag the area.
  sway().executer({"swaymsg", "focus", "output", "HEADLESS-1"});
  ASSERT_TRUE(QTest::qWaitFor([&] { return fenetre() && fenetre()->focus; }, LIMITE_MS));
  // wtype's keyboard appears with it: a pause before the key lets the application take it.
  sway().executer({"wtype", "-s", "300", "-k", "Escape"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return journal().contains("capture zone: annulée"); }, LIMITE_MS))
      << journal().toStdString();
  EXPECT_TRUE(QTest::qWaitFor([&] { return fenetre() && !fenetre()->pleinEcran; }, LIMITE_MS));
}

}  // namespace
}  // namespace quillax
