#include "services/executer.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <utility>

extern char** environ;

namespace quillax {

namespace {

namespace fs = std::filesystem;
using Horloge = std::chrono::steady_clock;

// Longest stretch without checking on the program: one that exits while a
// descendant keeps our pipes open (xclip does) must still be seen to end.
constexpr std::chrono::milliseconds TRANCHE{20};

class Descripteur {
 public:
  explicit Descripteur(int fd = -1) : fd_(fd) {}
  ~Descripteur() { fermer(); }
  Descripteur(const Descripteur&) = delete;
  Descripteur& operator=(const Descripteur&) = delete;
  int get() const { return fd_; }
  bool ouvert() const { return fd_ >= 0; }
  void prendre(int fd) {
    fermer();
    fd_ = fd;
  }
  void fermer() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_;
};

struct Tube {
  Descripteur lecture;
  Descripteur ecriture;
};

void ouvrir(Tube& tube) {
  int fds[2];
  // Close-on-exec: a program started meanwhile by another request thread must not inherit it.
#ifdef __APPLE__
  // No pipe2 there; the programs are spawned with every other descriptor closed anyway.
  if (pipe(fds) != 0) throw ErreurExecution(std::string("tube impossible: ") + std::strerror(errno));
  fcntl(fds[0], F_SETFD, FD_CLOEXEC);
  fcntl(fds[1], F_SETFD, FD_CLOEXEC);
#else
  if (pipe2(fds, O_CLOEXEC) != 0) throw ErreurExecution(std::string("tube impossible: ") + std::strerror(errno));
#endif
  tube.lecture.prendre(fds[0]);
  tube.ecriture.prendre(fds[1]);
  fcntl(fds[0], F_SETFL, fcntl(fds[0], F_GETFL) | O_NONBLOCK);
}

// Takes in what is readable now; false once the stream has ended.
bool lire_disponible(int fd, std::string& tampon) {
  char bloc[65536];
  for (;;) {
    const ssize_t lu = ::read(fd, bloc, sizeof bloc);
    if (lu > 0) {
      tampon.append(bloc, static_cast<std::size_t>(lu));
    } else if (lu == 0) {
      return false;
    } else if (errno != EINTR) {
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }
}

class ActionsFichiers {
 public:
  ActionsFichiers() { posix_spawn_file_actions_init(&a_); }
  ~ActionsFichiers() { posix_spawn_file_actions_destroy(&a_); }
  ActionsFichiers(const ActionsFichiers&) = delete;
  ActionsFichiers& operator=(const ActionsFichiers&) = delete;
  posix_spawn_file_actions_t* get() { return &a_; }

 private:
  posix_spawn_file_actions_t a_;
};

class Attributs {
 public:
  Attributs() { posix_spawnattr_init(&a_); }
  ~Attributs() { posix_spawnattr_destroy(&a_); }
  Attributs(const Attributs&) = delete;
  Attributs& operator=(const Attributs&) = delete;
  posix_spawnattr_t* get() { return &a_; }

 private:
  posix_spawnattr_t a_;
};

pid_t lancer(const fs::path& programme, const std::vector<std::string>& arguments, int entree, int sortie,
             int erreurs) {
  ActionsFichiers actions;
  if (entree >= 0) posix_spawn_file_actions_adddup2(actions.get(), entree, STDIN_FILENO);
  else posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(actions.get(), sortie, STDOUT_FILENO);
  posix_spawn_file_actions_adddup2(actions.get(), erreurs, STDERR_FILENO);
  // A group of its own, so that a time-out also ends what the program started.
  short drapeaux = POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;
  // None of the engine's sockets or files reach the program.
#ifdef __APPLE__
  drapeaux |= POSIX_SPAWN_CLOEXEC_DEFAULT;
#else
  posix_spawn_file_actions_addclosefrom_np(actions.get(), STDERR_FILENO + 1);
#endif

  Attributs attributs;
  sigset_t aucun;
  sigemptyset(&aucun);
  sigset_t par_defaut;
  sigemptyset(&par_defaut);
  // The engine ignores SIGPIPE, and ignored signals would stay ignored in the program.
  sigaddset(&par_defaut, SIGPIPE);
  posix_spawnattr_setsigmask(attributs.get(), &aucun);
  posix_spawnattr_setsigdefault(attributs.get(), &par_defaut);
  posix_spawnattr_setpgroup(attributs.get(), 0);
  posix_spawnattr_setflags(attributs.get(), drapeaux);

  std::vector<char*> argv;
  for (const auto& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  if (const int erreur = posix_spawn(&pid, programme.c_str(), actions.get(), attributs.get(), argv.data(), environ))
    throw ErreurExecution(std::string("lancement impossible: ") + std::strerror(erreur));
  return pid;
}

std::string en_secondes(std::chrono::milliseconds duree) {
  std::ostringstream texte;
  texte << static_cast<double>(duree.count()) / 1000.0 << " s";
  return texte.str();
}

// The bytes in an unnamed temporary file, read from its start: the program gets
// all of its input at once and no pipe of ours can block on it.
void fichier_entree(std::string_view octets, Descripteur& fd) {
  std::string modele = (fs::temp_directory_path() / "quillax-entree-XXXXXX").string();
  fd.prendre(mkostemp(modele.data(), O_CLOEXEC));
  if (!fd.ouvert()) throw ErreurExecution(std::string("entrée impossible: ") + std::strerror(errno));
  unlink(modele.c_str());
  for (std::size_t ecrit = 0; ecrit < octets.size();) {
    const ssize_t n = write(fd.get(), octets.data() + ecrit, octets.size() - ecrit);
    if (n <= 0) throw ErreurExecution(std::string("entrée impossible: ") + std::strerror(errno));
    ecrit += static_cast<std::size_t>(n);
  }
  lseek(fd.get(), 0, SEEK_SET);
}

int code_de_sortie(int statut) { return WIFEXITED(statut) ? WEXITSTATUS(statut) : -WTERMSIG(statut); }

bool executable(const fs::path& chemin) {
  std::error_code ignore;
  return fs::is_regular_file(chemin, ignore) && access(chemin.c_str(), X_OK) == 0;
}

}  // namespace

std::optional<fs::path> trouver_programme(std::string_view nom) {
  if (nom.empty()) return std::nullopt;
  if (nom.find('/') != std::string_view::npos) {
    if (executable(fs::path(nom))) return fs::path(nom);
    return std::nullopt;
  }
  const char* variable = std::getenv("PATH");
  const std::string_view chemins = variable ? variable : "/usr/local/bin:/usr/bin:/bin";
  std::size_t debut = 0;
  for (;;) {
    const std::size_t fin = chemins.find(':', debut);
    const std::string_view dossier = chemins.substr(debut, fin == std::string_view::npos ? fin : fin - debut);
    // An empty entry would name the current folder, wherever the engine was started.
    if (!dossier.empty() && executable(fs::path(dossier) / nom)) return fs::path(dossier) / nom;
    if (fin == std::string_view::npos) return std::nullopt;
    debut = fin + 1;
  }
}

ResultatExecution executer(const std::vector<std::string>& arguments, std::chrono::milliseconds limite,
                           std::optional<std::string_view> entree) {
  if (arguments.empty()) throw ErreurExecution("aucun programme indiqué");
  const auto programme = trouver_programme(arguments.front());
  if (!programme) throw ErreurExecution("programme introuvable");

  Tube sortie;
  Tube erreurs;
  ouvrir(sortie);
  ouvrir(erreurs);
  Descripteur fichier;
  if (entree) fichier_entree(*entree, fichier);
  const pid_t pid = lancer(*programme, arguments, fichier.ouvert() ? fichier.get() : -1, sortie.ecriture.get(),
                           erreurs.ecriture.get());
  sortie.ecriture.fermer();
  erreurs.ecriture.fermer();

  ResultatExecution resultat;
  std::pair<Descripteur*, std::string*> flux[] = {{&sortie.lecture, &resultat.sortie},
                                                  {&erreurs.lecture, &resultat.erreurs}};
  const auto echeance = Horloge::now() + limite;
  for (;;) {
    int statut = 0;
    const pid_t fini = waitpid(pid, &statut, WNOHANG);
    if (fini == pid) {
      // Take what the program left behind, without waiting for the pipes to close.
      for (auto& [fd, tampon] : flux)
        if (fd->ouvert()) lire_disponible(fd->get(), *tampon);
      resultat.code = code_de_sortie(statut);
      return resultat;
    }
    if (fini < 0 && errno != EINTR) throw ErreurExecution(std::string("attente impossible: ") + std::strerror(errno));

    const auto reste = std::chrono::ceil<std::chrono::milliseconds>(echeance - Horloge::now());
    if (reste.count() <= 0) {
      kill(-pid, SIGKILL);
      kill(pid, SIGKILL);
      waitpid(pid, nullptr, 0);
      throw DelaiDepasse("délai de " + en_secondes(limite) + " dépassé");
    }

    pollfd attente[2];
    nfds_t nombre = 0;
    for (const auto& [fd, tampon] : flux)
      if (fd->ouvert()) attente[nombre++] = pollfd{fd->get(), POLLIN, 0};
    poll(attente, nombre, static_cast<int>(std::min(reste, TRANCHE).count()));
    for (auto& [fd, tampon] : flux)
      if (fd->ouvert() && !lire_disponible(fd->get(), *tampon)) fd->fermer();
  }
}

}  // namespace quillax
