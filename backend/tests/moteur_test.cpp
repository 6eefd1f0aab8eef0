/*
 * Runs the engine's executable as a separate process and checks it from outside, through its HTTP
 * replies, exit status, output and files. Most tests isolate the data folder first, then start an
 * engine and wait until it is ready; those about cleaning at start put their files and rows in
 * place before that. The token tests read or rewrite the token file that the engine uses. The
 * parent tests follow the life of the process given by --parent-pid, and one of them builds its
 * own chain of processes to kill the parent outright. The last ones check refused settings and the
 * port.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <thread>

#include "base/temps.hpp"
#include "bibliotheque/db.hpp"
#include "bibliotheque/sqlite.hpp"
#include "config/donnees.hpp"
#include "config/jeton.hpp"
#include "support/bibliotheque.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"
#include "support/pixels_partages.hpp"
#include "version_moteur.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test::EnvironnementIsole;
using test::Moteur;

// Reads the body without checking that there is an answer: assert the result first.
Json corps(const httplib::Result& r) { return Json::parse(r->body); }

// Builds the start options in one expression. With sans_flux, the engine runs without output
// streams.
test::OptionsMoteur avec(std::vector<std::string> arguments, std::map<std::string, std::string> env = {},
                         bool sans_flux = false) {
  test::OptionsMoteur options;
  options.arguments = std::move(arguments);
  options.environnement = std::move(env);
  options.sans_flux = sans_flux;
  return options;
}

TEST(Moteur, SanteSansJeton) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  auto r = moteur.client().Get("/api/sante");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  // Compared as text, so key order and the absence of spaces are part of the check.
  EXPECT_EQ(r->body,
            R"({"ok":true,"nom":"Quillax","version":")" + std::string(config::VERSION) + R"(","plateforme":"linux"})");
  // The database and the token file exist as soon as the engine is ready, with no authenticated
  // request made.
  EXPECT_TRUE(fs::exists(isole.donnees() / "quillax.db"));
  EXPECT_TRUE(fs::exists(isole.donnees() / "jeton.txt"));
}

TEST(Moteur, JetonVerifieAvantToutesLesRoutes) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  const std::string jeton = config::jeton_local();
  std::string change = jeton;
  // Swaps one character for another that is sure to differ: 'a' becomes 'b', anything else becomes
  // 'a'. The length stays the same.
  change[5] = change[5] == 'a' ? 'b' : 'a';

  struct Cas {
    const char* nom;
    // No value means that the header is not sent at all, unlike an empty one.
    std::optional<std::string> entete;
    bool accepte;
  };
  const Cas cas[] = {
      {"absent", std::nullopt, false},
      {"vide", "", false},
      {"un caractère changé", change, false},
      {"raccourci", jeton.substr(0, 31), false},
      {"allongé", jeton + "0", false},
      {"en majuscules", [&] { std::string m = jeton; for (char& c : m) c = static_cast<char>(toupper(c)); return m; }(), false},
      // The server trims blanks around header values, as HTTP defines them.
      {"blanc final", jeton + " ", true},
      {"exact", jeton, true},
  };
  for (const auto& c : cas) {
    httplib::Headers entetes;
    if (c.entete) entetes.emplace("X-Quillax-Jeton", *c.entete);
    // A real route, then one that does not exist: the token is checked first.
    for (const auto& [chemin, statut_accepte] : {std::pair{"/api/reglages", 200}, std::pair{"/api/inconnue", 404}}) {
      auto r = moteur.client().Get(chemin, entetes);
      ASSERT_TRUE(r) << c.nom;
      // A refused token gives 401 on both routes, so the reply does not tell whether a route
      // exists. An accepted one gives 200 or 404.
      EXPECT_EQ(r->status, c.accepte ? statut_accepte : 401) << c.nom << " " << chemin;
      if (!c.accepte) {
        EXPECT_EQ(corps(r)["erreur"], "Jeton local manquant ou invalide.") << c.nom;
      }
    }
  }
}

TEST(Moteur, JetonRemplaceEnCoursDeRoutePrisEnCompte) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  const httplib::Headers ancien{{"X-Quillax-Jeton", config::jeton_local()}};
  // The temporary stream closes at the end of the statement, so the new token is on disk before
  // the next request. The file ends with a line break that the header below does not have.
  std::ofstream(isole.donnees() / "jeton.txt", std::ios::trunc) << "nouveau\n";
  // No route has this path: 401 means that the token was refused, 404 that it was accepted.
  EXPECT_EQ(moteur.client().Get("/api/x", ancien)->status, 401);
  EXPECT_EQ(moteur.client().Get("/api/x", {{"X-Quillax-Jeton", "nouveau"}})->status, 404);
  // An emptied token file opens nothing.
  std::ofstream(isole.donnees() / "jeton.txt", std::ios::trunc) << "";
  EXPECT_EQ(moteur.client().Get("/api/x")->status, 401);
  // An empty header equals the content of the empty file, yet must not pass.
  EXPECT_EQ(moteur.client().Get("/api/x", {{"X-Quillax-Jeton", ""}})->status, 401);
}

TEST(Moteur, SArreteQuandLeParentEstParti) {
  EnvironnementIsole isole;
  // A child that ends at once and is waited for: its number then belongs to no running process.
  const pid_t parent = fork();
  if (parent == 0) _exit(0);
  waitpid(parent, nullptr, 0);

  Moteur moteur(avec({"--parent-pid", std::to_string(parent)}));
  const auto debut = std::chrono::steady_clock::now();
  // The wait is longer than the 5 s allowed below, so a slow stop and an engine that never stops
  // fail with different messages.
  const auto statut = moteur.attendre_fin(8s);
  ASSERT_TRUE(statut) << "toujours en vie";
  EXPECT_EQ(*statut, 0);
  EXPECT_LT(std::chrono::steady_clock::now() - debut, 5s);
}

TEST(Moteur, ResteEnVieTantQueLeParentVit) {
  EnvironnementIsole isole;
  Moteur moteur(avec({"--parent-pid", std::to_string(getpid())}));
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  // Process 1 belongs to another user in many setups: alive all the same.
  Moteur autre(avec({"--parent-pid", "1"}));
  ASSERT_TRUE(autre.attendre_pret()) << autre.sortie();
  // 3.5 s is longer than one 3 s round of the watchdog, so it has looked at the parent at least
  // once.
  EXPECT_FALSE(moteur.attendre_fin(3500ms));
  // A short wait is enough: this engine has been running during the whole wait above.
  EXPECT_FALSE(autre.attendre_fin(10ms));
}

// Orphans of this process's descendants come back to it, to be waited for, while it lives.
class RecueilleOrphelins {
 public:
  // Without this, the engine orphaned by the kill would go to another process, and waitpid could
  // not collect it here.
  RecueilleOrphelins() { actif_ = prctl(PR_SET_CHILD_SUBREAPER, 1) == 0; }
  ~RecueilleOrphelins() { prctl(PR_SET_CHILD_SUBREAPER, 0); }
  // False when the system refused the setting; the test must then stop before it forks.
  bool actif() const { return actif_; }

 private:
  bool actif_ = false;
};

// The application killed outright: its engine ends at once, not at the
// watchdog's next round 3 s later.
TEST(Moteur, FiniAussitotQuandLeParentEstTue) {
  EnvironnementIsole isole;
  RecueilleOrphelins recueil;
  ASSERT_TRUE(recueil.actif());
  // Chosen here because the engine is started by hand, without the helper class that usually
  // handles its port.
  const int port = test::port_libre();
  const std::string exe = QUILLAX_BACKEND_EXE, port_texte = std::to_string(port);
  // Carries the engine's process number from the application to the test, which is its grandparent
  // and cannot learn it from fork.
  int tube[2];
  ASSERT_EQ(pipe(tube), 0);
  // The application: starts the engine with its own process number, then waits.
  const pid_t application = fork();
  ASSERT_GE(application, 0);
  if (application == 0) {
    // The number is taken in the child, after the fork, so it is the application's and not the
    // test's.
    char soi[24];
    std::snprintf(soi, sizeof soi, "%d", static_cast<int>(getpid()));
    const pid_t enfant = fork();
    if (enfant == 0) {
      // The engine's output is discarded, to keep it out of the test's own.
      const int nul = open("/dev/null", O_WRONLY);
      dup2(nul, STDOUT_FILENO);
      dup2(nul, STDERR_FILENO);
      execl(exe.c_str(), exe.c_str(), "--port", port_texte.c_str(), "--parent-pid", soi, static_cast<char*>(nullptr));
      // Reached when execl fails, since it does not return on success. _exit leaves without
      // running the cleanup inherited from the test process.
      _exit(127);
    }
    if (write(tube[1], &enfant, sizeof enfant) != sizeof enfant) _exit(1);
    // Stays alive, as the engine's parent, until the test kills it.
    for (;;) pause();
  }
  // The test's copy of the write end must be closed: otherwise, if the application died without
  // writing, the read would block instead of reaching the end of the pipe.
  close(tube[1]);
  pid_t moteur = -1;
  const bool lu = read(tube[0], &moteur, sizeof moteur) == sizeof moteur;
  close(tube[0]);
  // Leaves no engine behind. With WNOHANG, waitpid returns 0 while the engine still runs, and it
  // is then killed and collected; if it has already ended, that first call collects it. The
  // application must be dead by then, so that the engine has become a child of this process.
  const auto achever = [&] {
    if (moteur > 0 && waitpid(moteur, nullptr, WNOHANG) == 0) {
      kill(moteur, SIGKILL);
      waitpid(moteur, nullptr, 0);
    }
  };
  if (!lu || moteur <= 0) {
    kill(application, SIGKILL);
    waitpid(application, nullptr, 0);
    FAIL() << "le moteur n'a pas été lancé";
  }

  httplib::Client client("127.0.0.1", port);
  client.set_connection_timeout(200ms);
  bool pret = false;
  // Asks until the engine answers 200 or 10 s have passed. Killing the application earlier could
  // test an engine that is still starting.
  for (const auto limite = std::chrono::steady_clock::now() + 10s; !pret && std::chrono::steady_clock::now() < limite;) {
    auto r = client.Get("/api/sante");
    pret = r && r->status == 200;
    if (!pret) std::this_thread::sleep_for(10ms);
  }
  // Opened while the engine should be running. The descriptor stays tied to that process, even if
  // its number is used again, and becomes readable when it ends.
  const int fin_moteur = static_cast<int>(syscall(SYS_pidfd_open, moteur, 0));
  const auto debut = std::chrono::steady_clock::now();
  kill(application, SIGKILL);
  waitpid(application, nullptr, 0);
  pollfd attente{fin_moteur, POLLIN, 0};
  // Waits at most 1 s, less than the watchdog's round, and wakes as soon as the engine ends.
  const bool fini = fin_moteur >= 0 && poll(&attente, 1, 1000) == 1;
  const auto duree = std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - debut);
  // Everything is closed and collected before the assertions, because a failed ASSERT returns at
  // once and would leave the engine running.
  if (fin_moteur >= 0) close(fin_moteur);
  achever();
  ASSERT_TRUE(pret) << "le moteur n'a pas répondu";
  ASSERT_GE(fin_moteur, 0);
  EXPECT_TRUE(fini) << "moteur toujours en vie 1 s après la mort de son parent";
  // Without an end there is no duration to report, just the time limit.
  if (!fini) return;
  // Goes into the GoogleTest report, in microseconds; the line printed after it divides by 1000
  // for milliseconds.
  RecordProperty("fin_du_moteur_us", std::to_string(duree.count()));
  std::printf("Moteur fini %.3f ms après le kill -9 de son parent.\n", duree.count() / 1000.0);
}

TEST(Moteur, SansFluxDeSortieEcritMoteurLog) {
  EnvironnementIsole isole;
  Moteur moteur(avec({}, {}, true));
  ASSERT_TRUE(moteur.attendre_pret());
  ASSERT_TRUE(moteur.client().Get("/api/sante"));
  auto r = moteur.client().Get("/api/reglages");
  ASSERT_TRUE(r);
  // Sent without a token on purpose: the refusal gives the log a line that is easy to recognise.
  EXPECT_EQ(r->status, 401);

  // The server logs a request once its reply is sent: wait for the line.
  const auto lire_journal = [&] {
    // Opens and reads the whole file again at each call, so lines added since the last one are
    // seen.
    std::ifstream journal(isole.donnees() / "moteur.log");
    std::stringstream contenu;
    contenu << journal.rdbuf();
    return contenu.str();
  };
  const auto limite = std::chrono::steady_clock::now() + 5s;
  while (lire_journal().find("\"GET /api/reglages\" 401") == std::string::npos &&
         std::chrono::steady_clock::now() < limite)
    std::this_thread::sleep_for(10ms);
  // Read once more after the loop, so that a failure shows the log as it stood when time ran out.
  const std::string contenu = lire_journal();
  EXPECT_NE(contenu.find("à l'écoute"), std::string::npos) << contenu;
  EXPECT_NE(contenu.find("\"GET /api/reglages\" 401"), std::string::npos) << contenu;
}

TEST(Moteur, PurgeLesCapturesTemporairesPerimeesAuDemarrage) {
  EnvironnementIsole isole;
  // The database is prepared by the test process, because the rows must be there before the engine
  // starts.
  db::init_db();
  const auto vieille = db::inserer_capture("vieille", "plein", "captures/vieille.png", "vignettes/vieille.png", 1, 1, 1);
  const auto recente = db::inserer_capture("recente", "plein", "captures/recente.png", "vignettes/recente.png", 1, 1, 1,
                                           "", true);
  // Gives the old capture both of its files, to check that the purge removes them along with the
  // row.
  for (const char* f : {"captures/vieille.png", "vignettes/vieille.png", "captures/recente.png"})
    std::ofstream(config::resoudre(f)) << "png";
  db::maj_capture(vieille.id, Json{{"ephemere", true}});
  {
    // Seven hours old.
    const std::string cree = horodatage_local(std::time(nullptr) - 7 * 3600);
    // The creation time is changed in SQL, to 7 * 3600 = 25200 s before now. The block closes this
    // connection before the engine opens the database.
    sqlite::Connexion c(config::chemin_base());
    c.executer(("UPDATE captures SET cree_le = '" + cree + "' WHERE uuid = 'vieille'").c_str());
  }
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  // The row and its files must go together, while the recent capture keeps its row and its image.
  EXPECT_FALSE(db::obtenir_capture(vieille.id));
  EXPECT_TRUE(db::obtenir_capture(recente.id));
  EXPECT_FALSE(fs::exists(config::resoudre("captures/vieille.png")));
  EXPECT_FALSE(fs::exists(config::resoudre("vignettes/vieille.png")));
  EXPECT_TRUE(fs::exists(config::resoudre("captures/recente.png")));
}

// Temporary image files of an interrupted write are removed at start; nothing else is.
TEST(Moteur, RetireLesFichiersProvisoiresAuDemarrage) {
  EnvironnementIsole isole;
  // The names to remove have a leading dot, then ".png." and six letters or digits.
  const std::vector<std::string> provisoires = {"captures/.a1b2.png.Xy12Zw", "vignettes/.a1b2.png.000000",
                                                "captures/.a1b2_annote.png.AbCdEf"};
  // Each of these misses part of that form: no leading dot, no suffix after ".png", three
  // characters instead of six, or a hyphen among the six.
  const std::vector<std::string> gardes = {"captures/a1b2.png", "captures/.cache", "captures/.a1b2.png.abc",
                                           "vignettes/.a1b2.png.ab-def", "vignettes/a1b2.png.Xy12Zw"};
  // No engine has run in this folder yet, so the test creates the directories itself.
  fs::create_directories(isole.donnees() / "captures");
  fs::create_directories(isole.donnees() / "vignettes");
  for (const auto& nom : provisoires) std::ofstream(isole.donnees() / nom) << "png";
  for (const auto& nom : gardes) std::ofstream(isole.donnees() / nom) << "png";
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  for (const auto& nom : provisoires) EXPECT_FALSE(fs::exists(isole.donnees() / nom)) << nom;
  for (const auto& nom : gardes) EXPECT_TRUE(fs::exists(isole.donnees() / nom)) << nom;
}

// The shared pixel files an application stopped before it unlinked them are removed at start;
// another data folder's are left alone.
TEST(Moteur, RetireLesPixelsPartagesRestesAuDemarrage) {
  EnvironnementIsole autre;
  // Created while the first environment is in force, before the second one below takes its place.
  const std::string autre_reste = test::creer_reste("autre", std::chrono::seconds(0));
  EnvironnementIsole isole;
  const std::string reste = test::creer_reste("reste", std::chrono::seconds(0));
  ASSERT_FALSE(reste.empty());
  // The list covers the current data folder alone: the other leftover exists too and is not in it.
  ASSERT_EQ(test::fichiers_partages(), std::vector<std::string>{reste});
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  EXPECT_EQ(test::fichiers_partages(), std::vector<std::string>{});
  EXPECT_TRUE(fs::exists("/dev/shm/" + autre_reste));
  // Shared memory outlives the process, so the test removes the file that the engine rightly left.
  shm_unlink(("/" + autre_reste).c_str());
}

// Looks for the name in the files mapped by the process, as /proc lists them. A process that has
// ended gives no lines, hence false.
bool bibliotheque_chargee(pid_t pid, const std::string& nom) {
  std::ifstream projections("/proc/" + std::to_string(pid) + "/maps");
  for (std::string ligne; std::getline(projections, ligne);)
    if (ligne.find(nom) != std::string::npos) return true;
  return false;
}

// An idle engine has not loaded the image library: the first image work does.
TEST(Moteur, BibliothequeDImagesChargeeALaPremiereImage) {
  test::MoteurAuthentifie moteur;
  const pid_t pid = moteur.moteur().pid();
  ASSERT_EQ(moteur.get("/api/captures")->status, 200);
  // Listing captures touches the database but no image, so the library must still be absent.
  EXPECT_FALSE(bibliotheque_chargee(pid, "libvips"));
  moteur.importer(test::motif(8, 6));
  EXPECT_TRUE(bibliotheque_chargee(pid, "libvips"));
}

TEST(Moteur, RefusesAuDemarrage) {
  EnvironnementIsole isole;
  struct Cas {
    const char* nom;
    std::vector<std::string> arguments;
    std::map<std::string, std::string> env;
    const char* message;
  };
  const Cas cas[] = {
      {"QUILLAX_PORT illisible", {}, {{"QUILLAX_PORT", "50x"}}, "QUILLAX_PORT"},
      {"port non entier", {"--port", "abc"}, {}, "--port"},
      {"option inconnue", {"--bavard"}, {}, "--bavard"},
      {"pid non entier", {"--parent-pid", "moi"}, {}, "--parent-pid"},
  };
  for (const auto& c : cas) {
    // Runs the engine to its end. The status alone would not tell which setting was refused, so
    // the output must name it too.
    const auto issue = test::executer_moteur(c.arguments, c.env);
    EXPECT_NE(issue.statut, 0) << c.nom;
    EXPECT_NE(issue.sortie.find(c.message), std::string::npos) << c.nom << ": " << issue.sortie;
  }
}

TEST(Moteur, PortDejaPrisArreteLeMoteur) {
  EnvironnementIsole isole;
  Moteur premier;
  ASSERT_TRUE(premier.attendre_pret()) << premier.sortie();
  // The first engine still listens on this port, so the second must fail instead of sharing it.
  const auto issue = test::executer_moteur({"--port", std::to_string(premier.port())});
  EXPECT_NE(issue.statut, 0);
  EXPECT_NE(issue.sortie.find("Impossible d'écouter"), std::string::npos) << issue.sortie;
}

TEST(Moteur, QuillaxPortAvecBlancsAccepte) {
  EnvironnementIsole isole;
  const int port = test::port_libre();
  Moteur moteur(avec({}, {{"QUILLAX_PORT", " " + std::to_string(port) + " "}}));
  // The command line given by the helper wins over the environment.
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  // The engine above shows that blanks do not prevent a start, but its port came from the command
  // line. The help text shows the port read from the environment: " 6001 " must appear there as
  // 6001.
  const auto aide = test::executer_moteur({"--help"}, {{"QUILLAX_PORT", " 6001 "}});
  EXPECT_EQ(aide.statut, 0);
  EXPECT_NE(aide.sortie.find("Backend local Quillax"), std::string::npos) << aide.sortie;
  EXPECT_NE(aide.sortie.find("PID de l'application: le backend s'arrête avec elle."), std::string::npos);
  EXPECT_NE(aide.sortie.find("6001"), std::string::npos) << aide.sortie;
}

}  // namespace
}  // namespace quillax
