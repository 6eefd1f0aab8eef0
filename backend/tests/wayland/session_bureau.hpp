#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "integrations/bus_prive.hpp"
#include "support/dossier_temporaire.hpp"
#include "wayland/compte_session.hpp"

namespace quillax::test {

// A real desktop, headless: GNOME Shell ("gnome") or KWin ("kde") with one
// virtual monitor of the given size in pixels and whole scale, on a private
// session bus where the real
// xdg-desktop-portal runs with that desktop's backends only. It runs as the
// session's user (see CompteSession) with a home of its own, where the portal
// keeps its permissions. Ready when the constructor returns (the portal
// answers); everything ends with the object. SessionIndisponible when the
// desktop is not installed or does not start.
class SessionBureau {
 public:
  SessionBureau(const std::string& bureau, int largeur, int hauteur, int echelle = 1);

  const std::string& bureau() const { return bureau_; }
  const std::vector<std::string>& lanceur() const { return compte_.lanceur(); }
  // The variables a client of the session needs: runtime folder, display, bus, desktop, HOME.
  std::map<std::string, std::string> environnement() const;
  const std::filesystem::path& dossier() const { return dossier_.chemin(); }
  std::filesystem::path maison() const { return dossier() / "maison"; }
  void donner(const std::filesystem::path& chemin) const { compte_.donner(chemin); }
  std::filesystem::path installer(const std::filesystem::path& programme) const {
    return compte_.installer(programme, dossier() / "programmes");
  }
  // Runs a client of the session to its end; its output, or a throw with its errors.
  std::string executer(const std::vector<std::string>& arguments) const;

  // The answer the portal keeps to "may programs outside a sandbox take
  // screenshots?": "yes", "no", or nothing when it was never given.
  std::optional<std::string> permission_capture() const;
  void fixer_permission_capture(const std::optional<std::string>& reponse) const;

 private:
  std::string bureau_;
  CompteSession compte_;
  DossierTemporaire dossier_;
  std::optional<BusPrive> bus_;
};

}  // namespace quillax::test
