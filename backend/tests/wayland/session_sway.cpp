/*
 * Starts a sway process on headless outputs, waits until it answers, runs client programs against
 * it and stops it. The constructor writes the config, forks, then polls the runtime folder for
 * sway's two sockets; their names are the state from which the clients' environment is built.
 * Startup ends only when a real client gets a reply, so the constructor already goes through the
 * same execution path as later callers. Both the destructor and a startup timeout end the process
 * group.
 */
#include "wayland/session_sway.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "services/executer.hpp"

namespace quillax::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto DELAI_DEMARRAGE = 15s;
constexpr auto DELAI_CLIENT = 10s;

// One line per output, such as "output HEADLESS-1 mode 1920x1080 position 0 0 scale 1 bg #336699
// solid_color".
std::string configuration(const std::vector<SortieSway>& sorties) {
  std::string texte;
  for (const auto& s : sorties)
    texte += "output " + s.nom + " mode " + std::to_string(s.largeur) + "x" + std::to_string(s.hauteur) +
             " position " + std::to_string(s.x) + " " + std::to_string(s.y) + " scale " + std::to_string(s.echelle) +
             " bg " + s.couleur + " solid_color\n";
  // No bar, no other client: the outputs show their colour alone.
  return texte;
}

// The name of the folder's first socket whose name starts with `debut`; empty
// when there is none yet.
std::string prise(const fs::path& dossier, const std::string& debut) {
  for (const auto& entree : fs::directory_iterator(dossier)) {
    const std::string nom = entree.path().filename().string();
    // The type check matters: a regular lock file such as wayland-1.lock sits beside the socket
    // and shares its prefix.
    if (nom.starts_with(debut) && entree.is_socket()) return nom;
  }
  return "";
}

std::string lire(const fs::path& chemin) {
  std::ifstream flux(chemin);
  return std::string(std::istreambuf_iterator<char>(flux), {});
}

}  // namespace

SessionSway::SessionSway(const std::vector<SortieSway>& sorties) {
  if (!trouver_programme("sway")) throw SwayIndisponible("sway n'est pas installé (scripts/setup l'installe)");
  const fs::path config = dossier() / "config";
  std::ofstream(config) << configuration(sorties);
  // Comes after the config is written, so that the file changes hands along with the folder.
  donner(dossier());

  std::vector<std::string> commande = lanceur();
  commande.insert(commande.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin", "XDG_RUNTIME_DIR=" + dossier().string(),
                                   "HOME=" + dossier().string(), "WLR_BACKENDS=headless", "WLR_RENDERER=pixman",
                                   "WLR_LIBINPUT_NO_DEVICES=1",
                                   "WLR_HEADLESS_OUTPUTS=" + std::to_string(sorties.size()), "sway", "-c",
                                   config.string()});
  // These pointers refer into the strings of commande, which must stay unchanged until the exec.
  std::vector<char*> argv;
  for (auto& a : commande) argv.push_back(a.data());
  argv.push_back(nullptr);
  const fs::path journal = dossier() / "sway.log";
  // Taken before the fork: if the parent dies before the child's prctl, no death signal comes, and
  // the changed parent pid reveals it.
  const pid_t parent = getpid();
  sway_ = fork();
  if (sway_ < 0) throw std::runtime_error("fork a échoué");
  if (sway_ == 0) {
    setpgid(0, 0);
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != parent) _exit(127);
    const int sortie = open(journal.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(sortie, STDOUT_FILENO);
    dup2(sortie, STDERR_FILENO);
    close_range(STDERR_FILENO + 1, ~0U, 0);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  // Set on both sides of the fork, so the group exists whichever process runs first; terminer()
  // signals that group.
  setpgid(sway_, sway_);

  const auto echeance = std::chrono::steady_clock::now() + DELAI_DEMARRAGE;
  while (std::chrono::steady_clock::now() < echeance) {
    if (waitpid(sway_, nullptr, WNOHANG) == sway_) {
      // Already reaped: the pid must not be signalled or waited for again.
      sway_ = -1;
      throw SwayIndisponible("sway s'est arrêté au démarrage: " + lire(journal));
    }
    affichage_ = prise(dossier(), "wayland-");
    prise_ipc_ = prise(dossier(), "sway-ipc.");
    if (!affichage_.empty() && !prise_ipc_.empty()) {
      try {
        // A socket can exist before sway answers, so a failure here just means another try. Both
        // names must be set first, as environnement() reads them.
        executer({"swaymsg", "-t", "get_outputs"});
        return;
      } catch (const std::exception&) {
      }
    }
    std::this_thread::sleep_for(20ms);
  }
  // The destructor does not run when a constructor throws.
  terminer();
  throw SwayIndisponible("sway n'a pas démarré à temps: " + lire(journal));
}

SessionSway::~SessionSway() { terminer(); }

void SessionSway::terminer() {
  if (sway_ <= 0) return;
  // The negative pid reaches the whole group, including sway when a launcher prefix started it.
  kill(-sway_, SIGTERM);
  const auto echeance = std::chrono::steady_clock::now() + 3s;
  while (waitpid(sway_, nullptr, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() >= echeance) {
      kill(-sway_, SIGKILL);
      waitpid(sway_, nullptr, 0);
      break;
    }
    std::this_thread::sleep_for(10ms);
  }
  sway_ = -1;
}

std::map<std::string, std::string> SessionSway::environnement() const {
  return {{"XDG_RUNTIME_DIR", dossier().string()},
          {"WAYLAND_DISPLAY", affichage_},
          {"SWAYSOCK", (dossier() / prise_ipc_).string()},
          {"HOME", dossier().string()}};
}

std::string SessionSway::executer(const std::vector<std::string>& arguments) const {
  std::vector<std::string> commande = lanceur();
  commande.insert(commande.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin"});
  for (const auto& [nom, valeur] : environnement()) commande.push_back(nom + "=" + valeur);
  commande.insert(commande.end(), arguments.begin(), arguments.end());
  // Qualified because the member function hides the free function of the same name.
  const ResultatExecution r = quillax::executer(commande, DELAI_CLIENT);
  if (r.code != 0)
    throw std::runtime_error(arguments.front() + " a échoué (" + std::to_string(r.code) + "): " + r.erreurs);
  return r.sortie;
}

}  // namespace quillax::test
