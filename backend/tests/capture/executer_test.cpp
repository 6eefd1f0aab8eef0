/*
 * Runs small real programs to pin down how the process runner behaves: captured output, exit
 * codes, time limits, PATH lookup and what a child inherits. Several tests have the shell print or
 * save a process id, then read /proc to see whether that process survived. Those that change the
 * PATH, the current folder or a signal's handling put it back, because these belong to the whole
 * test process.
 */
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <thread>

#include "services/executer.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Running, as opposed to gone or a zombie waiting for its parent.
bool vivant(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string pid_lu, nom, etat;
  // The first three fields are the id, the name in parentheses and the state letter. Reading by
  // words works as long as the name holds no space, as with the sleep processes watched here.
  if (!(stat >> pid_lu >> nom >> etat)) return false;
  return etat != "Z";
}

// Polls for up to 5 seconds, because a killed process does not vanish at the instant the signal is
// sent.
bool disparait(pid_t pid) {
  const auto echeance = std::chrono::steady_clock::now() + 5s;
  while (vivant(pid)) {
    if (std::chrono::steady_clock::now() >= echeance) return false;
    std::this_thread::sleep_for(10ms);
  }
  return true;
}

TEST(Executer, SortiesSepareesEtCodeDeSortie) {
  const auto r = executer({"sh", "-c", "printf dehors; printf dedans >&2; exit 3"}, 10s);
  EXPECT_EQ(r.code, 3);
  EXPECT_EQ(r.sortie, "dehors");
  EXPECT_EQ(r.erreurs, "dedans");
}

TEST(Executer, ArgumentsTelsQuelsSansShell) {
  // Double spaces, a substitution, backquotes and a star would each be altered by a shell, so
  // getting them back unchanged shows that none was involved.
  const std::string argument = "a  b; $(echo x) `y` *";
  EXPECT_EQ(executer({"printf", "%s", argument}, 10s).sortie, argument);
}

TEST(Executer, EntreeVideEtGrandeSortie) {
  // cat ends only at the end of its input, so returning promptly with nothing shows that the
  // child's input is empty.
  EXPECT_EQ(executer({"cat"}, 10s).sortie, "");
  // More than a pipe holds: the output is read while the program runs.
  EXPECT_EQ(executer({"head", "-c", "1000000", "/dev/zero"}, 10s).sortie.size(), 1000000u);
}

TEST(Executer, CodeNegatifQuandUnSignalLArrete) {
  // $$ is the shell's own id, so it ends itself with SIGTERM, signal 15, and the code is -15.
  EXPECT_EQ(executer({"sh", "-c", "kill -TERM $$"}, 10s).code, -SIGTERM);
}

TEST(Executer, ProgrammeIntrouvable) {
  EXPECT_FALSE(trouver_programme("quillax-programme-inexistant"));
  EXPECT_THROW(executer({"quillax-programme-inexistant"}, 10s), ErreurExecution);
  EXPECT_THROW(executer({}, 10s), ErreurExecution);
}

TEST(Executer, RechercheSurLePath) {
  test::DossierTemporaire dossier;
  const fs::path script = dossier.chemin() / "outil-quillax";
  std::ofstream(script) << "#!/bin/sh\necho present\n";
  const fs::path inerte = dossier.chemin() / "inerte-quillax";
  // Files created through a stream have no execute permission, and this one is left that way on
  // purpose.
  std::ofstream(inerte) << "#!/bin/sh\n";
  fs::permissions(script, fs::perms::owner_all);
  fs::create_directory(dossier.chemin() / "dossier-quillax");

  // The first folder does not exist and must be passed over without stopping the search.
  test::VariableTemporaire path("PATH", "/nulle/part:" + dossier.chemin().string() + ":/bin");
  EXPECT_EQ(trouver_programme("outil-quillax"), script);
  EXPECT_FALSE(trouver_programme("inerte-quillax"));  // not executable
  EXPECT_FALSE(trouver_programme("dossier-quillax"));
  EXPECT_EQ(trouver_programme(script.string()), script);
  EXPECT_EQ(executer({"outil-quillax"}, 10s).sortie, "present\n");
}

// An empty entry of PATH does not stand for the current folder.
TEST(Executer, EntreesVidesDuPathIgnorees) {
  test::DossierTemporaire dossier;
  const fs::path script = dossier.chemin() / "outil-courant-quillax";
  std::ofstream(script) << "#!/bin/sh\n";
  fs::permissions(script, fs::perms::owner_all);
  const fs::path avant = fs::current_path();
  fs::current_path(dossier.chemin());
  // An empty value and an empty entry at the start, end or middle are tried, since by shell custom
  // each would mean the current folder, where the script is.
  for (const char* chemins : {"", ":/bin", "/bin:", "/bin::/usr/bin"}) {
    test::VariableTemporaire path("PATH", std::string(chemins));
    EXPECT_FALSE(trouver_programme("outil-courant-quillax")) << '"' << chemins << '"';
  }
  fs::current_path(avant);
}

TEST(Executer, DelaiDepasseTueLeProgrammeEtSesDescendants) {
  test::DossierTemporaire dossier;
  const fs::path fichier_pid = dossier.chemin() / "pid";
  // The background process's id goes through a file, because a call that times out throws and
  // returns no output.
  const std::string script = "sleep 60 & echo $! > " + fichier_pid.string() + "; sleep 60";
  EXPECT_THROW(executer({"sh", "-c", script}, 300ms), DelaiDepasse);
  pid_t descendant = 0;
  std::ifstream(fichier_pid) >> descendant;
  ASSERT_GT(descendant, 0);
  EXPECT_TRUE(disparait(descendant));
}

// xclip leaves a child that keeps the output pipes open: the program's end counts, not the pipes'.
TEST(Executer, FinDuProgrammeSansAttendreLesTubes) {
  const auto r = executer({"sh", "-c", "sleep 60 & echo $!"}, 10s);
  EXPECT_EQ(r.code, 0);
  const pid_t descendant = std::stoi(r.sortie);
  EXPECT_TRUE(vivant(descendant));
  // Nothing else stops this process, which would otherwise sleep on for a minute after the test.
  kill(descendant, SIGKILL);
}

TEST(Executer, DescripteursNonHerites) {
  const int fd = open("/dev/null", O_RDONLY);  // without close-on-exec
  ASSERT_GE(fd, 0);
  // A leaked descriptor keeps its number in the child, so looking for that number under the
  // shell's own /proc entry is enough.
  const std::string test = "test -e /proc/$$/fd/" + std::to_string(fd) + " && echo fuite";
  EXPECT_EQ(executer({"sh", "-c", test}, 10s).sortie, "");
  close(fd);
}

// The engine ignores SIGPIPE; a program started from it must not inherit that.
TEST(Executer, SigpipeRemisParDefaut) {
  struct sigaction ignorer {};
  ignorer.sa_handler = SIG_IGN;
  struct sigaction avant {};
  sigaction(SIGPIPE, &ignorer, &avant);
  const auto r = executer({"grep", "SigIgn", "/proc/self/status"}, 10s);
  // The former handling comes back before the assertions, so a failed one cannot leave SIGPIPE
  // ignored for later tests.
  sigaction(SIGPIPE, &avant, nullptr);
  const auto deux_points = r.sortie.find(':');
  ASSERT_NE(deux_points, std::string::npos) << r.sortie;
  const unsigned long long ignores = std::stoull(r.sortie.substr(deux_points + 1), nullptr, 16);
  // SigIgn is a hexadecimal mask where signal n holds bit n - 1. SIGPIPE is 13, so its bit is
  // 0x1000, which must be clear.
  EXPECT_EQ(ignores & (1ull << (SIGPIPE - 1)), 0u) << r.sortie;
}

}  // namespace
}  // namespace quillax
