#include "wayland/bus_portail.hpp"

#include <fstream>
#include <vector>

namespace quillax::test {

namespace {

namespace fs = std::filesystem;

// Starts the portal, prints the bus address once its name is owned, then
// lasts until its standard input closes.
constexpr const char* SCRIPT = R"("$@" &
gdbus wait --session --timeout 10 org.freedesktop.portal.Desktop >/dev/null 2>&1 || exit 1
echo "$DBUS_SESSION_BUS_ADDRESS"
exec cat >/dev/null)";

constexpr int ATTENTE_MS = 30'000;

}  // namespace

BusPortail::BusPortail(const std::string& mode, const fs::path& fichier, const SessionSway* session) {
  std::ofstream(dossier_.chemin() / "journal");
  std::vector<std::string> lanceur;
  std::string portail = QUILLAX_PORTAIL_FACTICE;
  if (session) {
    portail = session->installer(portail).string();
    session->donner(dossier_.chemin());
    lanceur = session->lanceur();
    // env -i drops the inherited variables: this PATH and the session's own are all that env
    // passes on.
    lanceur.insert(lanceur.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin"});
    for (const auto& [nom, valeur] : session->environnement()) lanceur.push_back(nom + "=" + valeur);
  }
  // The second "sh" becomes $0, so "$@" in the script starts at the portal's path.
  bus_.emplace(dossier_.chemin(), std::move(lanceur),
               std::vector<std::string>{"sh", "-c", SCRIPT, "sh", portail, mode, (dossier_.chemin() / "journal").string(),
                                        fichier.string()},
               "le portail factice ne démarre pas sur son bus", ATTENTE_MS);
}

std::string BusPortail::journal() const {
  std::ifstream flux(dossier_.chemin() / "journal");
  return std::string(std::istreambuf_iterator<char>(flux), {});
}

}  // namespace quillax::test
