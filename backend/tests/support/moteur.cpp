/*
 * Runs the engine's executable as a child process and watches it from the test. A free port and a
 * log file are chosen first, then lancer() forks and executes, and the caller polls either for a
 * healthy answer or for the exit. fini_ records that the child has been reaped, which decides
 * whether the destructor still has to kill it. executer_moteur() covers runs expected to end by
 * themselves and returns their exit code with their output.
 */
#include "support/moteur.hpp"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace quillax::test {

namespace fs = std::filesystem;

int port_libre() {
  const int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // Port 0 asks the system for a free port, which getsockname then reads back. The socket is
  // closed before returning because the engine must bind that port itself.
  adresse.sin_port = 0;
  socklen_t taille = sizeof adresse;
  if (bind(s, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0) {
    close(s);
    throw std::runtime_error("aucun port libre");
  }
  close(s);
  return ntohs(adresse.sin_port);
}

namespace {

pid_t lancer(const std::vector<std::string>& arguments, const std::map<std::string, std::string>& environnement,
             const fs::path& journal, bool sans_flux, const std::vector<std::string>& lanceur = {},
             const fs::path& executable = QUILLAX_BACKEND_EXE) {
  // The pointers refer to the caller's strings, which stay alive until the child has executed; the
  // list is closed by a null pointer, as execvp requires.
  std::vector<char*> argv;
  // The launcher executes the engine in its place: the process stays the engine's.
  for (const auto& a : lanceur) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(const_cast<char*>(executable.c_str()));
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork a échoué");
  if (pid == 0) {
    // Set after the fork, so the test process keeps its own environment.
    for (const auto& [nom, valeur] : environnement) setenv(nom.c_str(), valeur.c_str(), 1);
    if (sans_flux) {
      // The engine then starts with no standard output or error at all, and its log file stays
      // empty.
      close(STDOUT_FILENO);
      close(STDERR_FILENO);
    } else {
      const int fd = open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
      // Both streams share one descriptor and so one file offset: their lines follow each other
      // without overwriting.
      dup2(fd, STDOUT_FILENO);
      dup2(fd, STDERR_FILENO);
      close(fd);
    }
    execvp(argv[0], argv.data());
    // Reached only if execvp failed. _exit skips the exit handlers and buffers inherited from the
    // test program; 127 is the shell's code for a command not found.
    _exit(127);
  }
  return pid;
}

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin);
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  return contenu.str();
}

std::optional<int> attendre(pid_t pid, std::chrono::milliseconds limite) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fin) {
    int statut = 0;
    const pid_t r = waitpid(pid, &statut, WNOHANG);
    // A death by signal is reported as shells do: SIGKILL, 9, gives 137. On success the child has
    // been reaped and its pid must not be used again.
    if (r == pid) return WIFEXITED(statut) ? WEXITSTATUS(statut) : 128 + WTERMSIG(statut);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

fs::path journal_temporaire() {
  std::string modele = (fs::temp_directory_path() / "quillax-moteur-XXXXXX").string();
  // mkstemp creates the file, which reserves the name; lancer() opens it again by path.
  const int fd = mkstemp(modele.data());
  close(fd);
  return modele;
}

}  // namespace

Moteur::Moteur(OptionsMoteur options) : port_(port_libre()), journal_(journal_temporaire()) {
  std::vector<std::string> arguments{"--port", std::to_string(port_)};
  arguments.insert(arguments.end(), options.arguments.begin(), options.arguments.end());
  pid_ = lancer(arguments, options.environnement, journal_, options.sans_flux, options.lanceur,
                options.executable.value_or(QUILLAX_BACKEND_EXE));
}

Moteur::~Moteur() {
  // Once reaped, the pid may belong to another process, so it is neither signalled nor waited for.
  if (!fini_) {
    kill(pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
  }
  std::error_code ignore;
  fs::remove(journal_, ignore);
}

bool Moteur::attendre_pret(std::chrono::milliseconds limite) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  while (std::chrono::steady_clock::now() < fin) {
    // An engine that died while starting ends the wait at once instead of using up the limit. This
    // call reaps it, hence fini_.
    if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
      fini_ = true;
      return false;
    }
    auto c = client();
    c.set_connection_timeout(std::chrono::milliseconds(200));
    if (auto r = c.Get("/api/sante"); r && r->status == 200) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return false;
}

std::optional<int> Moteur::attendre_fin(std::chrono::milliseconds limite) {
  auto statut = attendre(pid_, limite);
  // After a timeout fini_ stays false, and the destructor still kills the engine.
  if (statut) fini_ = true;
  return statut;
}

std::string Moteur::sortie() const { return lire(journal_); }

httplib::Client Moteur::client() const {
  httplib::Client c("127.0.0.1", port_);
  // A loaded machine can take longer than the library's 5 s default: a test waits for its
  // answer, and says what it was, rather than failing on time.
  c.set_read_timeout(std::chrono::seconds(60));
  return c;
}

Issue executer_moteur(const std::vector<std::string>& arguments,
                      const std::map<std::string, std::string>& environnement) {
  const fs::path journal = journal_temporaire();
  const pid_t pid = lancer(arguments, environnement, journal, false);
  auto statut = attendre(pid, std::chrono::seconds(10));
  // A run over 10 seconds is killed and reported as -1, a value no real exit gives. The log is
  // read after the end, so it holds all that was written.
  if (!statut) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
  Issue issue{statut.value_or(-1), lire(journal)};
  std::error_code ignore;
  fs::remove(journal, ignore);
  return issue;
}

}  // namespace quillax::test
