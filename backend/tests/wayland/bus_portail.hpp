#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "integrations/bus_prive.hpp"
#include "support/dossier_temporaire.hpp"
#include "wayland/session_sway.hpp"

namespace quillax::test {

// A private session bus whose desktop portal is the stand-in
// quillax-portail-factice in the given mode (see that program), with
// `fichier` as its picture. Run as the sway session's user, with its
// variables, when a session is given. Ready when the constructor returns
// (the portal's name is owned); everything ends with the object.
class BusPortail {
 public:
  BusPortail(const std::string& mode, const std::filesystem::path& fichier, const SessionSway* session = nullptr);

  const std::string& adresse() const { return bus_->adresse(); }
  // The options of every Screenshot call, one line each.
  std::string journal() const;

 private:
  DossierTemporaire dossier_;
  std::optional<BusPrive> bus_;
};

}  // namespace quillax::test
