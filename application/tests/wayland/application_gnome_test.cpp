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

class EnvironnementGnome : public testing::Environment {
 public:
  void SetUp() override {
    try {
      session_ = std::make_unique<test::SessionBureau>("gnome", 1280, 720);
      gnome = session_.get();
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
    const fs::path dossier = gnome->installer(QUILLAX_BACKEND_EXE).parent_path();
    gnome->installer(QUILLAX_EXE);
    fs::copy_file(QUILLAX_APP_LIB, dossier / fs::path(QUILLAX_APP_LIB).filename(),
                  fs::copy_options::overwrite_existing);
    gnome->donner(dossier);
    executable_ = dossier / fs::path(QUILLAX_EXE).filename();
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
          << "LD_LIBRARY_PATH=" + QString::fromStdString(executable_.parent_path().string())
          << "QUILLAX_DONNEES=" + QString::fromStdString(donnees_.chemin().string());
    for (const auto& [nom, valeur] : gnome->environnement())
      ligne << QString::fromStdString(nom + "=" + (nom == "HOME" ? donnees_.chemin().string() : valeur));
    ligne << QString::fromStdString(executable_.string()) << arguments;
    return ligne;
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
  fs::path executable_;
  ApiQuillax api_;
  QProcess application_;
};

TEST_F(ApplicationGnome, LaCaptureAttendLaReponseDuBureauPuisSuit) {
  gnome->fixer_permission_capture(std::nullopt);
  const QStringList lancement = commande({});
  application_.setProcessChannelMode(QProcess::ForwardedChannels);
  application_.start(lancement.front(), lancement.mid(1));
  ASSERT_TRUE(application_.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return attendre(api_.sante()).has_value(); }, LIMITE_MS))
      << journal().toStdString();

  const QStringList plein = commande({"plein"});
  QProcess::execute(plein.front(), plein.mid(1));
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains("Autorisez Quillax dans la fenêtre du bureau…"); },
                              LIMITE_MS))
      << journal().toStdString();
  EXPECT_EQ(images(), 0);

  // Tab to "Allow", then Return.
  gnome->executer({gnome->installer(QUILLAX_CLAVIER_DISTANT).string(), "ff09", "ff0d"});
  EXPECT_TRUE(QTest::qWaitFor([&] { return images() == 1; }, LIMITE_MS)) << journal().toStdString();
  EXPECT_EQ(gnome->permission_capture(), "yes");
}

}  // namespace
}  // namespace quillax
