#pragma once

#include <sys/types.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/dossier_temporaire.hpp"
#include "wayland/compte_session.hpp"

namespace quillax::test {

// sway cannot start here; the reason, for the test's skip message.
using SwayIndisponible = SessionIndisponible;

// One headless output: its mode, its place in the layout, its scale and its
// background colour ("#rrggbb").
struct SortieSway {
  std::string nom;  // HEADLESS-1, HEADLESS-2... in creation order
  int largeur = 0;
  int hauteur = 0;
  int x = 0;
  int y = 0;
  int echelle = 1;
  std::string couleur;
};

// A headless sway with these outputs and a runtime folder of its own. sway
// refuses to run as root: a root test runs it, and whatever must reach it
// (the engine, grim, wl-paste), as the unprivileged user that scripts/setup
// creates. Ready when the constructor returns; ends with the object.
class SessionSway {
 public:
  explicit SessionSway(const std::vector<SortieSway>& sorties);
  ~SessionSway();
  SessionSway(const SessionSway&) = delete;
  SessionSway& operator=(const SessionSway&) = delete;

  // What a command line is prefixed with to run as the session's user
  // (nothing when the test is not root).
  const std::vector<std::string>& lanceur() const { return compte_.lanceur(); }
  // The session's variables for a client: runtime folder, display, sway's socket, HOME.
  std::map<std::string, std::string> environnement() const;
  // The runtime folder, owned by the session's user.
  const std::filesystem::path& dossier() const { return dossier_.chemin(); }
  // Gives a file or folder, and everything in it, to the session's user.
  void donner(const std::filesystem::path& chemin) const { compte_.donner(chemin); }
  // A copy of the program, with the modules beside it (libquillax-*.so), in a
  // folder of the session's user: the build tree may be out of its reach.
  std::filesystem::path installer(const std::filesystem::path& programme) const {
    return compte_.installer(programme, dossier() / "programmes");
  }
  // Runs a client of the session to its end; its output, or a throw with its errors.
  std::string executer(const std::vector<std::string>& arguments) const;

 private:
  void terminer();

  CompteSession compte_;
  DossierTemporaire dossier_;
  pid_t sway_ = -1;
  std::string affichage_;
  std::string prise_ipc_;
};

}  // namespace quillax::test
