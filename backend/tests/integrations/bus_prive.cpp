/*
 * Runs a command inside a D-Bus session of its own and keeps it going while the object exists. The
 * constructor writes the bus configuration, forks, starts dbus-run-session with pipes on its input
 * and output, and waits for the address line. Closing the input pipe is the signal to stop, which
 * terminer() gives before reaping the process.
 */
#include "integrations/bus_prive.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>

namespace quillax::test {

namespace {

constexpr const char* ENTETE = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
)";
constexpr const char* ACTIVATION = "  <standard_session_servicedirs/>\n";
constexpr const char* CONFIGURATION = R"(  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

// The wait applies to each byte, not to the whole line. A timeout, end of file or read error ends
// it too, with whatever came before; nothing read gives an empty string.
std::string lire_ligne(int fd, int attente_ms) {
  std::string ligne;
  char c = 0;
  pollfd attente{fd, POLLIN, 0};
  while (poll(&attente, 1, attente_ms) == 1 && read(fd, &c, 1) == 1 && c != '\n') ligne += c;
  return ligne;
}

}  // namespace

BusPrive::BusPrive(const std::filesystem::path& dossier, std::vector<std::string> lanceur,
                   std::vector<std::string> commande, const std::string& echec, int attente_ms, bool activation) {
  const std::string configuration = (dossier / "session.conf").string();
  std::ofstream(configuration) << ENTETE << (activation ? ACTIVATION : "") << CONFIGURATION;
  std::vector<std::string> arguments = std::move(lanceur);
  arguments.insert(arguments.end(), {"dbus-run-session", "--config-file=" + configuration, "--"});
  arguments.insert(arguments.end(), commande.begin(), commande.end());
  std::vector<char*> argv;
  for (auto& a : arguments) argv.push_back(a.data());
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
  // Parent and child both set the group, so it exists before kill(-groupe_) whichever runs first.
  setpgid(pid, pid);
  groupe_ = pid;
  // With this copy shut, a child that dies early shows as end of file instead of a full timeout.
  close(sortie[1]);
  close(entree[0]);
  entree_ = entree[1];
  adresse_ = lire_ligne(sortie[0], attente_ms);
  close(sortie[0]);
  if (adresse_.empty()) {
    // A command that gave no address may ignore its closed input too; killing the group keeps
    // waitpid from blocking.
    kill(-groupe_, SIGKILL);
    terminer();
    throw std::runtime_error(echec);
  }
}

BusPrive::~BusPrive() { terminer(); }

void BusPrive::terminer() {
  if (groupe_ < 0) return;
  close(entree_);
  waitpid(groupe_, nullptr, 0);
  groupe_ = -1;
}

}  // namespace quillax::test
