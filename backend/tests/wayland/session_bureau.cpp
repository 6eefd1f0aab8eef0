/*
 * Runs a real GNOME or KDE desktop without a screen for the tests, and gives access to the
 * screenshot permission its portal remembers. The constructor checks that the programs are
 * installed, prepares a folder owned by the session's user and starts the desktop through a script
 * that reports its bus address. Commands are then run as that same user with an environment
 * rebuilt from nothing, so nothing leaks in from the test's own. The permission methods are built
 * on that: they call the permission store with gdbus and read its printed answer or its error
 * text.
 */
#include "wayland/session_bureau.hpp"

#include <chrono>

#include "services/executer.hpp"

namespace quillax::test {

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr int DELAI_DEMARRAGE_MS = 90'000;
constexpr auto DELAI_CLIENT = 20s;
// Clients look for a socket of this name under XDG_RUNTIME_DIR, so the desktop has to listen under
// the same one.
constexpr const char* AFFICHAGE = "wayland-quillax";

const char* programme_du_bureau(const std::string& bureau) {
  if (bureau == "gnome") return "gnome-shell";
  if (bureau == "kde") return "kwin_wayland";
  return nullptr;
}

// Ends at the method's name: callers append the arguments, in the order the method takes them.
std::vector<std::string> commande_permission(const std::string& methode) {
  return {"gdbus", "call", "--session", "-d", "org.freedesktop.impl.portal.PermissionStore", "-o",
          "/org/freedesktop/impl/portal/PermissionStore", "-m",
          "org.freedesktop.impl.portal.PermissionStore." + methode};
}

}  // namespace

SessionBureau::SessionBureau(const std::string& bureau, int largeur, int hauteur, int echelle) : bureau_(bureau) {
  const char* programme = programme_du_bureau(bureau);
  if (!programme) throw SessionIndisponible("bureau inconnu: " + bureau);
  if (!trouver_programme(programme) || !fs::exists("/usr/libexec/xdg-desktop-portal"))
    throw SessionIndisponible(std::string(programme) + " ou xdg-desktop-portal n'est pas installé (scripts/setup l'installe)");
  fs::create_directory(maison());
  fs::copy_file(QUILLAX_BUREAU_SANS_TETE, dossier() / "bureau_sans_tete.sh");
  // Comes after the home and the script are in place, because ownership is given to what the
  // folder holds at that moment.
  donner(dossier());
  std::vector<std::string> lanceur = compte_.lanceur();
  // The final "sh" becomes $0 of the inline script; the command that the bus appends becomes "$@".
  // Descriptor 3 must be copied from the output before the output is sent to the errors, or the
  // address would go there too.
  lanceur.insert(lanceur.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin", "LANG=C.UTF-8",
                                 "HOME=" + maison().string(), "XDG_RUNTIME_DIR=" + dossier().string(),
                                 // What the desktop's services print goes to the errors; the
                                 // address alone comes on the pipe, as descriptor 3.
                                 "sh", "-c", "exec 3>&1 >&2; exec \"$@\"", "sh"});
  bus_.emplace(dossier(), std::move(lanceur),
               std::vector<std::string>{"bash", (dossier() / "bureau_sans_tete.sh").string(), bureau,
                                        std::to_string(largeur), std::to_string(hauteur), std::to_string(echelle)},
               "le bureau " + bureau + " ne démarre pas (ses erreurs sont plus haut)", DELAI_DEMARRAGE_MS, true);
}

std::map<std::string, std::string> SessionBureau::environnement() const {
  return {{"XDG_RUNTIME_DIR", dossier().string()},
          {"WAYLAND_DISPLAY", AFFICHAGE},
          {"DBUS_SESSION_BUS_ADDRESS", bus_->adresse()},
          {"XDG_CURRENT_DESKTOP", bureau_ == "gnome" ? "GNOME" : "KDE"},
          {"XDG_SESSION_TYPE", "wayland"},
          {"HOME", maison().string()}};
}

// The prefix that changes user comes first, then env with its assignments, then the command: env
// takes the first word that is not an assignment as the program. A non-zero code throws with the
// program's errors in the message, which permission_capture searches.
std::string SessionBureau::executer(const std::vector<std::string>& arguments) const {
  std::vector<std::string> commande = compte_.lanceur();
  commande.insert(commande.end(), {"env", "-i", "PATH=/usr/local/bin:/usr/bin:/bin"});
  for (const auto& [nom, valeur] : environnement()) commande.push_back(nom + "=" + valeur);
  commande.insert(commande.end(), arguments.begin(), arguments.end());
  const ResultatExecution r = quillax::executer(commande, DELAI_CLIENT);
  if (r.code != 0)
    throw std::runtime_error(arguments.front() + " a échoué (" + std::to_string(r.code) + "): " + r.erreurs);
  return r.sortie;
}

// Gives "yes" or "no" when the store holds that answer, and nothing when the entry is absent or
// holds something else. Any other failure is passed on.
std::optional<std::string> SessionBureau::permission_capture() const {
  std::vector<std::string> commande = commande_permission("Lookup");
  commande.insert(commande.end(), {"screenshot", "screenshot"});
  std::string sortie;
  try {
    sortie = executer(commande);
  } catch (const std::runtime_error& e) {
    // The store answers "not found" for an entry never written.
    if (std::string(e.what()).find("NotFound") != std::string::npos) return std::nullopt;
    throw;
  }
  // ({'': ['yes']}, <@ay []>)
  for (const char* reponse : {"yes", "no"})
    if (sortie.find(std::string("'': ['") + reponse + "']") != std::string::npos) return reponse;
  return std::nullopt;
}

// With an answer, writes it as a one-element list such as ['yes'], the true asking the store to
// create its table if needed. Without one, deletes the entry.
void SessionBureau::fixer_permission_capture(const std::optional<std::string>& reponse) const {
  std::vector<std::string> commande = commande_permission(reponse ? "SetPermission" : "DeletePermission");
  if (reponse)
    commande.insert(commande.end(), {"screenshot", "true", "screenshot", "", "['" + *reponse + "']"});
  else
    commande.insert(commande.end(), {"screenshot", "screenshot", ""});
  // Nothing is deleted when no yes or no is recorded, so resetting twice in a row does not fail on
  // a missing entry.
  if (!reponse && !permission_capture()) return;
  executer(commande);
}

}  // namespace quillax::test
