#include "support/xvfb.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <stdexcept>
#include <thread>

#include "services/executer.hpp"

namespace quillax::test {

namespace {

using namespace std::chrono_literals;
using Horloge = std::chrono::steady_clock;

constexpr auto DELAI_DEMARRAGE = 15s;
constexpr auto INTERVALLE = 20ms;

// The descriptor on which Xvfb writes its display number.
constexpr int FD_NUMERO = 3;

// Forks a process of its own group running the arguments, with nothing of
// the test's descriptors but `numero` (moved to FD_NUMERO) when given. It ends
// with the test even when the test dies before its destructors run.
pid_t demarrer(const std::vector<std::string>& arguments, int numero = -1) {
  std::vector<char*> argv;
  for (const auto& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork a échoué");
  if (pid == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int nul = open("/dev/null", O_RDWR);
    dup2(nul, STDIN_FILENO);
    dup2(nul, STDOUT_FILENO);
    dup2(nul, STDERR_FILENO);
    if (numero == FD_NUMERO) fcntl(numero, F_SETFD, 0);
    else if (numero >= 0) dup2(numero, FD_NUMERO);
    close_range(numero >= 0 ? FD_NUMERO + 1 : FD_NUMERO, ~0U, 0);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  return pid;
}

bool fini_avant(pid_t pid, std::chrono::milliseconds limite) {
  const auto echeance = Horloge::now() + limite;
  for (;;) {
    const pid_t r = waitpid(pid, nullptr, WNOHANG);
    if (r == pid || r < 0) return true;
    if (Horloge::now() >= echeance) return false;
    std::this_thread::sleep_for(5ms);
  }
}

// Asks politely, then insists: Xvfb removes its lock file when terminated.
void terminer(pid_t pid) {
  // Only a child not yet reaped (a test may have closed a window itself): the
  // number of a reaped process may already name someone else's process group.
  if (pid <= 0 || waitpid(pid, nullptr, WNOHANG) != 0) return;
  kill(-pid, SIGTERM);
  if (!fini_avant(pid, 3s)) {
    kill(-pid, SIGKILL);
    waitpid(pid, nullptr, 0);
  }
}

std::string lire_numero(int fd) {
  std::string numero;
  const auto echeance = Horloge::now() + DELAI_DEMARRAGE;
  while (numero.empty() || numero.back() != '\n') {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(echeance - Horloge::now());
    pollfd attente{fd, POLLIN, 0};
    if (reste.count() <= 0 || poll(&attente, 1, static_cast<int>(reste.count())) <= 0)
      throw std::runtime_error("Xvfb n'a pas donné de numéro d'affichage à temps");
    char bloc[32];
    const ssize_t lu = read(fd, bloc, sizeof bloc);
    if (lu <= 0) throw std::runtime_error("Xvfb s'est arrêté au démarrage");
    numero.append(bloc, static_cast<std::size_t>(lu));
  }
  numero.pop_back();
  return numero;
}

}  // namespace

Xvfb::Xvfb(OptionsXvfb options) {
  try {
    demarrer_serveur(options);
    demarrer_gestionnaire();
  } catch (...) {
    arreter();
    throw;
  }
}

Xvfb::~Xvfb() { arreter(); }

void Xvfb::demarrer_serveur(const OptionsXvfb& options) {
  int tube[2];
  if (pipe2(tube, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 a échoué");
  const std::string taille = std::to_string(options.largeur) + "x" + std::to_string(options.hauteur) + "x24";
  // -noreset: logical monitors made with xrandr --setmonitor would vanish with the last client.
  serveur_ = demarrer({"Xvfb", "-displayfd", std::to_string(FD_NUMERO), "-screen", "0", taille, "-noreset",
                       "-nolisten", "tcp"},
                      tube[1]);
  close(tube[1]);
  std::string numero;
  try {
    numero = lire_numero(tube[0]);
  } catch (...) {
    close(tube[0]);
    throw;
  }
  close(tube[0]);
  affichage_ = ":" + numero;
  display_.emplace("DISPLAY", affichage_);
}

void Xvfb::demarrer_gestionnaire() {
  clients_.push_back(demarrer({"openbox"}));
  const auto echeance = Horloge::now() + DELAI_DEMARRAGE;
  // Ready once it answers as an EWMH window manager.
  while (Horloge::now() < echeance) {
    try {
      if (executer({"wmctrl", "-m"}, 5s).code == 0) return;
    } catch (const ErreurExecution&) {
    }
    std::this_thread::sleep_for(INTERVALLE);
  }
  throw std::runtime_error("openbox n'a pas démarré à temps");
}

pid_t Xvfb::lancer(const std::vector<std::string>& arguments) {
  const pid_t pid = demarrer(arguments);
  clients_.push_back(pid);
  return pid;
}

void Xvfb::arreter() {
  for (auto client = clients_.rbegin(); client != clients_.rend(); ++client) terminer(*client);
  clients_.clear();
  terminer(serveur_);
  serveur_ = -1;
}

}  // namespace quillax::test
