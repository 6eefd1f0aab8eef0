#include "integrations/session_dbus.hpp"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <stdexcept>
#include <vector>

namespace quillax::test {

namespace {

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

// Prints the bus address once the session is ready, then lasts until its
// standard input closes.
constexpr const char* SANS_TROUSSEAU = R"(echo "$DBUS_SESSION_BUS_ADDRESS"; exec cat >/dev/null)";
// The keyring is stopped and waited for before the session ends, so that it
// has removed its files from the runtime folder before the folder goes.
constexpr const char* AVEC_TROUSSEAU =
    R"(printf '%s' "$1" | gnome-keyring-daemon --foreground --unlock --components=secrets >/dev/null 2>&1 &
trousseau=$!
gdbus wait --session --timeout 30 org.freedesktop.secrets >/dev/null 2>&1 || { kill $trousseau; exit 1; }
echo "$DBUS_SESSION_BUS_ADDRESS"
cat >/dev/null
kill $trousseau
wait $trousseau)";

constexpr int ATTENTE_MS = 60'000;

std::string lire_ligne(int fd) {
  std::string ligne;
  char c = 0;
  pollfd attente{fd, POLLIN, 0};
  while (poll(&attente, 1, ATTENTE_MS) == 1 && read(fd, &c, 1) == 1 && c != '\n') ligne += c;
  return ligne;
}

}  // namespace

SessionDbus::SessionDbus(bool avec_trousseau) {
  chmod(execution_.chemin().c_str(), 0700);
  const std::string configuration = (execution_.chemin() / "session.conf").string();
  std::ofstream(configuration) << CONFIGURATION;

  int sortie[2], entree[2];
  // Close-on-exec: an engine started later must not keep the session alive.
  if (pipe2(sortie, O_CLOEXEC) != 0 || pipe2(entree, O_CLOEXEC) != 0) throw std::runtime_error("pipe a échoué");
  const std::string option = "--config-file=" + configuration;
  const std::vector<const char*> arguments{"dbus-run-session", option.c_str(), "--", "sh", "-c",
                                           avec_trousseau ? AVEC_TROUSSEAU : SANS_TROUSSEAU, "sh",
                                           "mot-de-passe-de-test", nullptr};
  const pid_t pid = fork();
  if (pid < 0) throw std::runtime_error("fork a échoué");
  if (pid == 0) {
    setpgid(0, 0);
    setenv("XDG_RUNTIME_DIR", execution_.chemin().c_str(), 1);
    // The keyring goes to $HOME, the test's own, never to a data folder set outside.
    unsetenv("XDG_DATA_HOME");
    dup2(entree[0], STDIN_FILENO);
    dup2(sortie[1], STDOUT_FILENO);
    for (int fd : {sortie[0], sortie[1], entree[0], entree[1]}) close(fd);
    execvp(arguments[0], const_cast<char* const*>(arguments.data()));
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
    throw std::runtime_error(avec_trousseau ? "le trousseau ne démarre pas sur le bus de session"
                                            : "dbus-run-session ne démarre pas");
  }
}

SessionDbus::~SessionDbus() { terminer(); }

void SessionDbus::terminer() {
  if (groupe_ < 0) return;
  close(entree_);
  waitpid(groupe_, nullptr, 0);
  groupe_ = -1;
}

}  // namespace quillax::test
