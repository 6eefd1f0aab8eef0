/*
 * Keeps one desktop session for the whole test program and runs the installed executable in it.
 * The global environment starts the session and copies the programs; each ApplicationBureau test
 * then borrows the session, or skips when there is none. Command lines start with the session's
 * launcher and an emptied environment, to which the session's variables are added. Tests watch the
 * application from outside, through its HTTP interface, its log and its data folder, while
 * UtilisateurBureau plays input steps in a separate Python process.
 */
#include "wayland/application_bureau.hpp"

#include <signal.h>

#include <QFile>
#include <QImage>
#include <QTest>
#include <algorithm>
#include <iostream>
#include <memory>

#include "support/application_test.hpp"
#include "support/attente.hpp"
#include "support/processus.hpp"

namespace quillax::test {

namespace {

namespace fs = std::filesystem;

// Borrowed from EnvironnementBureau, which owns the session and clears this pointer before
// destroying it.
SessionBureau* session = nullptr;
std::string raison;
// The executable, its library, the engine and its modules in one folder of the session's
// user, once for the program: the build tree may be out of its reach, and a running engine's
// file cannot be written over.
fs::path executable;

// The folder comes from where the engine was installed; the helpers are later looked up there by
// file name alone. The folder is handed over last, once the library copied directly is in it.
fs::path installer(const SessionBureau& session) {
  const fs::path dossier = session.installer(QUILLAX_BACKEND_EXE).parent_path();
  session.installer(QUILLAX_EXE);
  session.installer(QUILLAX_CLAVIER_DISTANT);
  session.installer(QUILLAX_FENETRE_UNIE);
  session.installer(QUILLAX_PILOTE_ACCESSIBLE);
  session.installer(QUILLAX_BUREAU_DISTANT);
  fs::copy_file(QUILLAX_APP_LIB, dossier / fs::path(QUILLAX_APP_LIB).filename(), fs::copy_options::overwrite_existing);
  session.donner(dossier);
  return dossier / fs::path(QUILLAX_EXE).filename();
}

class EnvironnementBureau : public testing::Environment {
 public:
  // If the session's constructor throws, the pointer stays null and each test skips with the
  // recorded reason instead of failing.
  void SetUp() override {
    try {
      session_ = std::make_unique<SessionBureau>(QUILLAX_BUREAU, LARGEUR_ECRAN_BUREAU, HAUTEUR_ECRAN_BUREAU, ECHELLE_BUREAU);
      session = session_.get();
      executable = installer(*session);
    } catch (const std::exception& e) {
      raison = e.what();
      // The line ctest knows a skipped run by.
      std::cout << "bureau indisponible: " << raison << std::endl;
    }
    // The test's own side needs an event loop, no screen.
    plateforme_.emplace("QT_QPA_PLATFORM", "offscreen");
    // Built after the variable is set, since Qt chooses its platform when the application object
    // is constructed.
    application_ = std::make_unique<ApplicationDeTest>("test-app-bureau");
  }
  // Undoes SetUp in reverse: the application goes before its platform variable, and the shared
  // pointer is cleared before the session it points to.
  void TearDown() override {
    application_.reset();
    plateforme_.reset();
    session = nullptr;
    session_.reset();
  }

 private:
  std::unique_ptr<SessionBureau> session_;
  std::optional<VariableTemporaire> plateforme_;
  std::unique_ptr<ApplicationDeTest> application_;
};

// Registered during static initialisation, before the tests run. GoogleTest takes ownership of the
// environment, so nothing here deletes it.
[[maybe_unused]] testing::Environment* const environnement =
    testing::AddGlobalTestEnvironment(new EnvironnementBureau);

}  // namespace

UtilisateurBureau::UtilisateurBureau(const SessionBureau& bureau, const QStringList& etapes) {
  const fs::path pret = bureau.dossier() / "utilisateur-pret";
  // A marker left by an earlier user would end the wait below before this one is ready.
  fs::remove(pret);
  QStringList ligne;
  for (const std::string& mot : bureau.lanceur()) ligne << QString::fromStdString(mot);
  // Nothing is inherited from the test's own environment, whose platform is "offscreen".
  ligne << "env" << "-i" << "PATH=/usr/local/bin:/usr/bin:/bin";
  for (const auto& [nom, valeur] : bureau.environnement()) ligne << QString::fromStdString(nom + "=" + valeur);
  ligne << "/usr/bin/python3"
        << QString::fromStdString((dossierProgrammes() / fs::path(QUILLAX_BUREAU_DISTANT).filename()).string())
        << QString::fromStdString("pret=" + pret.string()) << etapes;
  processus_.setProcessChannelMode(QProcess::MergedChannels);
  processus_.start(ligne.front(), ligne.mid(1));
  // The wait also ends when the helper stops, so an early crash fails at once rather than after
  // the full limit; the second look at the marker tells the two outcomes apart.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fs::exists(pret) || processus_.state() == QProcess::NotRunning; },
                              LIMITE_BUREAU_MS) &&
              fs::exists(pret))
      << "session distante absente: " << sortie().toStdString();
}

UtilisateurBureau::~UtilisateurBureau() {
  processus_.kill();
  processus_.waitForFinished();
}

// False on a timeout, a crash or a non-zero exit code. After a timeout the helper is still
// running, until the destructor kills it.
bool UtilisateurBureau::finir(int limiteMs) {
  return QTest::qWaitFor([&] { return processus_.state() == QProcess::NotRunning; }, limiteMs) &&
         processus_.exitStatus() == QProcess::NormalExit && processus_.exitCode() == 0;
}

// Reading empties the process's buffer, so the text is accumulated and each call returns
// everything printed so far.
QString UtilisateurBureau::sortie() {
  sortie_ += QString::fromUtf8(processus_.readAll());
  return sortie_;
}

QSize taillePng(const fs::path& fichier) {
  QImage image;
  // A default QSize is -1 by -1, so a failed load cannot equal a real picture's size.
  if (!image.load(QString::fromStdString(fichier.string()), "PNG")) return {};
  return image.size();
}

SessionBureau* bureauCourant() { return session; }
fs::path dossierProgrammes() { return executable.parent_path(); }

void ApplicationBureau::SetUp() {
  bureau = session;
  if (!bureau) GTEST_SKIP() << raison;
  // lancer() only waits for an answer on the port: an engine already there would be taken for the
  // one under test.
  ASSERT_EQ(attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre";
  bureau->donner(donnees_.chemin());
}

void ApplicationBureau::TearDown() {
  if (application_.state() == QProcess::NotRunning) return;
  // Listed before the kill: once their parent is dead, the children can no longer be found through
  // its process id.
  const QList<qint64> moteurs = enfants(application_.processId());
  application_.kill();
  application_.waitForFinished();
  for (const qint64 moteur : moteurs) kill(static_cast<pid_t>(moteur), SIGKILL);
  // An engine that lingers could still hold the port that the next test needs free.
  EXPECT_TRUE(QTest::qWaitFor([&] { return std::none_of(moteurs.begin(), moteurs.end(), vivant); }, 5000))
      << "moteurs tués mais encore là";
}

// Needs the desktop set by SetUp. The library path names the installed folder, where the
// application's library was copied beside the executable.
QStringList ApplicationBureau::commande(const QStringList& arguments) const {
  QStringList ligne;
  for (const std::string& mot : bureau->lanceur()) ligne << QString::fromStdString(mot);
  ligne << "env" << "-i" << "PATH=/usr/local/bin:/usr/bin:/bin" << "QT_QPA_PLATFORM=wayland"
        << "LD_LIBRARY_PATH=" + QString::fromStdString(executable.parent_path().string())
        << "QUILLAX_DONNEES=" + QString::fromStdString(donnees_.chemin().string())
        // Its accessibility tree on the desktop's bus, for the tests that drive its dialogs.
        << "QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1";
  // HOME is replaced by the test's data folder, so files written under it do not pass from one
  // test to the next.
  for (const auto& [nom, valeur] : bureau->environnement())
    ligne << QString::fromStdString(nom + "=" + (nom == "HOME" ? donnees_.chemin().string() : valeur));
  ligne << QString::fromStdString(executable.string()) << arguments;
  return ligne;
}

// The assertions only leave this function, so callers wrap it in ASSERT_NO_FATAL_FAILURE. Success
// means the engine answers, not merely that the process started.
void ApplicationBureau::lancer() {
  const QStringList lancement = commande({});
  application_.setProcessChannelMode(QProcess::ForwardedChannels);
  application_.start(lancement.front(), lancement.mid(1));
  ASSERT_TRUE(application_.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor([&] { return attendre(api_.sante()).has_value(); }, LIMITE_BUREAU_MS))
      << journal().toStdString();
}

// Empty while the log cannot be opened, which lets tests poll it from the start.
QString ApplicationBureau::journal() const {
  QFile fichier(QString::fromStdString((donnees_.chemin() / "app.log").string()));
  return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
}

// Counts the direct entries of the folder without descending, and gives 0 before the folder
// exists.
int ApplicationBureau::images() const {
  const fs::path captures = donnees_.chemin() / "captures";
  if (!fs::exists(captures)) return 0;
  return static_cast<int>(std::distance(fs::directory_iterator(captures), fs::directory_iterator()));
}

void ApplicationBureau::copierApresCapture() const {
  // Set before the client is built, so that it uses this application's data folder. The engine
  // must already be running.
  const VariableTemporaire donnees("QUILLAX_DONNEES", donnees_.chemin().string());
  ApiQuillax api;
  attendre(api.ecrireReglages({{QStringLiteral("apres_capture"), QStringLiteral("copier")}}));
}

// Set takes its value as a D-Bus variant, hence the angle brackets around the boolean.
void ApplicationBureau::montrerLApercu(bool visible) const {
  bureau->executer({"gdbus", "call", "--session", "-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m",
                    "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive",
                    visible ? "<true>" : "<false>"});
}

}  // namespace quillax::test
