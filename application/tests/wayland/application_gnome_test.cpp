// The quillax executable on headless GNOME Shell, as the session's user on Qt's Wayland
// platform, with the engine it starts and the real desktop portal. GNOME asks once whether
// programs may take screenshots: the application says it waits for that answer, which is
// given here with the keyboard as a user would (a virtual one, through Mutter), and the
// capture follows. It runs on the application's fixed port.
#include <gtest/gtest.h>
#include <signal.h>

#include <QFile>
#include <QProcess>
#include <QTest>
#include <algorithm>
#include <filesystem>
#include <iostream>
#include <memory>

#include "ecrans/reglages/ligne_refus_bureau.hpp"
#include "moteur/api.hpp"
#include "support/application_test.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/processus.hpp"
#include "wayland/session_bureau.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;

constexpr int LIMITE_MS = 30000;

test::SessionBureau* gnome = nullptr;
std::string raison;
// The executable, its library, the engine and its modules in one folder of the session's
// user, once for the program: the build tree may be out of its reach, and a running engine's
// file cannot be written over.
fs::path executable;

fs::path installer(const test::SessionBureau& session) {
  const fs::path dossier = session.installer(QUILLAX_BACKEND_EXE).parent_path();
  session.installer(QUILLAX_EXE);
  session.installer(QUILLAX_CLAVIER_DISTANT);
  fs::copy_file(QUILLAX_APP_LIB, dossier / fs::path(QUILLAX_APP_LIB).filename(), fs::copy_options::overwrite_existing);
  session.donner(dossier);
  return dossier / fs::path(QUILLAX_EXE).filename();
}

class EnvironnementGnome : public testing::Environment {
 public:
  void SetUp() override {
    try {
      session_ = std::make_unique<test::SessionBureau>("gnome", 1280, 720);
      gnome = session_.get();
      executable = installer(*gnome);
    } catch (const std::exception& e) {
      raison = e.what();
      // The line ctest knows a skipped run by.
      std::cout << "bureau indisponible: " << raison << std::endl;
    }
    // The test's own side needs an event loop, no screen.
    plateforme_.emplace("QT_QPA_PLATFORM", "offscreen");
    application_ = std::make_unique<test::ApplicationDeTest>("test-app-gnome");
  }
  void TearDown() override {
    application_.reset();
    plateforme_.reset();
    gnome = nullptr;
    session_.reset();
  }

 private:
  std::unique_ptr<test::SessionBureau> session_;
  std::optional<test::VariableTemporaire> plateforme_;
  std::unique_ptr<test::ApplicationDeTest> application_;
};

[[maybe_unused]] testing::Environment* const environnement =
    testing::AddGlobalTestEnvironment(new EnvironnementGnome);

class ApplicationGnome : public testing::Test {
 protected:
  void SetUp() override {
    if (!gnome) GTEST_SKIP() << raison;
    ASSERT_EQ(attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre";
    gnome->donner(donnees_.chemin());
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

  // The command line that runs the executable in the session as its user.
  QStringList commande(const QStringList& arguments) const {
    QStringList ligne;
    for (const std::string& mot : gnome->lanceur()) ligne << QString::fromStdString(mot);
    ligne << "env" << "-i" << "PATH=/usr/local/bin:/usr/bin:/bin" << "QT_QPA_PLATFORM=wayland"
          << "LD_LIBRARY_PATH=" + QString::fromStdString(executable.parent_path().string())
          << "QUILLAX_DONNEES=" + QString::fromStdString(donnees_.chemin().string());
    for (const auto& [nom, valeur] : gnome->environnement())
      ligne << QString::fromStdString(nom + "=" + (nom == "HOME" ? donnees_.chemin().string() : valeur));
    ligne << QString::fromStdString(executable.string()) << arguments;
    return ligne;
  }

  // The executable and the engine it starts, answering.
  void lancer() {
    const QStringList lancement = commande({});
    application_.setProcessChannelMode(QProcess::ForwardedChannels);
    application_.start(lancement.front(), lancement.mid(1));
    ASSERT_TRUE(application_.waitForStarted());
    ASSERT_TRUE(QTest::qWaitFor([&] { return attendre(api_.sante()).has_value(); }, LIMITE_MS))
        << journal().toStdString();
  }

  QString journal() const {
    QFile fichier(QString::fromStdString((donnees_.chemin() / "app.log").string()));
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
  }

  // The pictures the engine stored (thumbnails apart).
  int images() const {
    const fs::path captures = donnees_.chemin() / "captures";
    if (!fs::exists(captures)) return 0;
    return static_cast<int>(std::distance(fs::directory_iterator(captures), fs::directory_iterator()));
  }

  test::DossierTemporaire donnees_;
  ApiQuillax api_;
  QProcess application_;
};

TEST_F(ApplicationGnome, LaCaptureAttendLaReponseDuBureauPuisSuit) {
  gnome->fixer_permission_capture(std::nullopt);
  ASSERT_NO_FATAL_FAILURE(lancer());

  const QStringList plein = commande({"plein"});
  QProcess::execute(plein.front(), plein.mid(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains("Autorisez Quillax dans la fenêtre du bureau…"); },
                              LIMITE_MS))
      << journal().toStdString();
  EXPECT_EQ(images(), 0);

  // Tab to "Allow", then Return.
  gnome->executer({(executable.parent_path() / fs::path(QUILLAX_CLAVIER_DISTANT).filename()).string(), "ff09", "ff0d"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return images() == 1; }, LIMITE_MS)) << journal().toStdString();
  EXPECT_EQ(gnome->permission_capture(), "yes");
}

// The settings' button has the desktop forget a refusal, through the engine the
// application started; the desktop then asks again.
TEST_F(ApplicationGnome, LeBoutonDesReglagesFaitOublierLeRefus) {
  ASSERT_NO_FATAL_FAILURE(lancer());
  gnome->fixer_permission_capture("no");
  // The engine's token is in the application's data folder.
  const test::VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
  ApiQuillax api;
  LigneRefusBureau ligne(api);
  ligne.bouton()->click();
  EXPECT_FALSE(ligne.bouton()->isEnabled());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ligne.bouton()->isEnabled(); }, LIMITE_MS));
  EXPECT_EQ(gnome->permission_capture(), std::nullopt);
}

}  // namespace
}  // namespace quillax
