#include "integrations/session_dbus.hpp"

#include <sys/stat.h>

#include <string>
#include <vector>

namespace quillax::test {

namespace {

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

}  // namespace

SessionDbus::SessionDbus(bool avec_trousseau) {
  chmod(execution_.chemin().c_str(), 0700);
  // The keyring goes to $HOME, the test's own, never to a data folder set outside.
  bus_.emplace(execution_.chemin(),
               std::vector<std::string>{"env", "-u", "XDG_DATA_HOME", "XDG_RUNTIME_DIR=" + execution_.chemin().string()},
               std::vector<std::string>{"sh", "-c", avec_trousseau ? AVEC_TROUSSEAU : SANS_TROUSSEAU, "sh",
                                        "mot-de-passe-de-test"},
               avec_trousseau ? "le trousseau ne démarre pas sur le bus de session" : "dbus-run-session ne démarre pas",
               ATTENTE_MS);
}

}  // namespace quillax::test
