#pragma once

#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

#include "support/dossier_temporaire.hpp"

namespace quillax::test {

struct OptionsXvfb {
  int largeur = 1280;
  int hauteur = 800;
};

// A private X server (Xvfb, 24-bit, never reset) on a free display number,
// with openbox as its window manager, both ready when the constructor returns.
// For the test's lifetime DISPLAY points at it, WAYLAND_DISPLAY is unset,
// and HOME is a temporary folder without XDG overrides (openbox writes its
// cache there). The server, openbox and every client started through lancer()
// are killed at the end.
class Xvfb {
 public:
  explicit Xvfb(OptionsXvfb options = {});
  ~Xvfb();
  Xvfb(const Xvfb&) = delete;
  Xvfb& operator=(const Xvfb&) = delete;

  const std::string& affichage() const { return affichage_; }  // ":N"

  // A client of this display in the background, its output discarded.
  pid_t lancer(const std::vector<std::string>& arguments);
  // Ends the server and its clients now, as when the X server goes away.
  void arreter();

 private:
  void demarrer_serveur(const OptionsXvfb& options);
  void demarrer_gestionnaire();

  DossierTemporaire maison_;
  VariableTemporaire home_{"HOME", maison_.chemin().string()};
  VariableTemporaire cache_{"XDG_CACHE_HOME", std::nullopt};
  VariableTemporaire configuration_{"XDG_CONFIG_HOME", std::nullopt};
  VariableTemporaire wayland_{"WAYLAND_DISPLAY", std::nullopt};
  std::optional<VariableTemporaire> display_;
  pid_t serveur_ = -1;
  std::vector<pid_t> clients_;
  std::string affichage_;
};

}  // namespace quillax::test
