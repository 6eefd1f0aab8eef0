#include "wayland/bus_portail.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace quillax::test {

namespace {

namespace fs = std::filesystem;

constexpr const char* CONFIGURATION = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// Starts the portal, prints the bus address once its name is owned, then
// lasts until its standard input closes.
constexpr const char* SCRIPT = R"("$@" &
gdbus wait --session --timeout 10 org.freedesktop.portal.Desktop >/dev/null 2>&1 || exit 1
echo "$DBUS_SESSION_BUS_ADDRESS"
exec cat >/dev/null)";

constexpr int ATTENTE_MS = 30'000;

std::string lire_ligne(int fd) {
  std::string ligne;
  char c = 0;
  pollfd attente{fd, POLLIN, 0};
  while (poll(&attente, 1, ATTENTE_MS) == 1 && read(fd, &c, 1) == 1 && c != '\n') ligne += c;
  return ligne;
}

}  // namespace

BusPortail::BusPortail(const std::string& mode, const fs::path& fichier, const SessionSway* session) {
  const std::string configuration = (dossier_.chemin() / "session.conf").string();
  std::ofstream(configuration) << CONFIGURATION;
  std::ofstream(dossier_.chemin() / "journal");
  std::vector<std::string> commande;
  std::string portail = QUILLAX_PORTAIL_FACTICE;
  if (session) {
    portail = session->installer(portail).string();
    session->donner(dossier_.chemin());
    commande = session->lanceur();
    commande.insert(commande.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin"});
    for (const auto& [nom, valeur] : session->environnement()) commande.push_back(nom + "=" + valeur);
  }
  commande.insert(commande.end(), {"dbus-run-session", "--config-file=" + configuration, "--", "sh", "-c", SCRIPT,
                                   "sh", portail, mode, (dossier_.chemin() / "journal").string(),
                                   fichier.string()});
  std::vector<char*> argv;
  for (auto& a : commande) argv.push_back(a.data());
  argv.push_back(nullptr);

  int sortie[2], entree[2];
  // Close-on-exec: an engine started later must not keep the bus alive.
  if (pipe2(sortie, O_CLOEXEC) != 0 || pipe2(entree, O_CLOEXEC) != 0) throw std::runtime_error("pipe a échoué");
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork a échoué");
  if (pid == 0) {
    setpgid(0, 0);
    dup2(entree[0], STDIN_FILENO);
    dup2(sortie[1], STDOUT_FILENO);
    for (int fd : {sortie[0], sortie[1], entree[0], entree[1]}) close(fd);
    execvp(argv[0], argv.data());
    _exit(127);
  }
  setpgid(pid, pid);
  groupe_ = pid;
  close(sortie[1]);
  close(entree[0]);
  entree_ = entree[1];
  adresse_ = lire_ligne(sortie[0]);
  close(sortie[0]);
  if (adresse_.empty()) {
    kill(-groupe_, SIGKILL);
    terminer();
    throw std::runtime_error("le portail factice ne démarre pas sur son bus");
  }
}

BusPortail::~BusPortail() { terminer(); }

void BusPortail::terminer() {
  if (groupe_ < 0) return;
  close(entree_);
  waitpid(groupe_, nullptr, 0);
  groupe_ = -1;
}

std::string BusPortail::journal() const {
  std::ifstream flux(dossier_.chemin() / "journal");
  return std::string(std::istreambuf_iterator<char>(flux), {});
}

}  // namespace quillax::test
