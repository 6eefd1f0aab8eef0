#pragma once

#include <optional>
#include <string>

#include "integrations/bus_prive.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::test {

// A private session bus under dbus-run-session, with no service that the bus
// could start on its own. With a keyring, gnome-keyring-daemon serves the
// Secret Service on it, its login keyring created in $HOME and unlocked by a
// password given on its standard input, so that nothing ever prompts. Ready
// when the constructor returns; everything ends with the object.
class SessionDbus {
 public:
  explicit SessionDbus(bool avec_trousseau);

  // The bus address and the runtime folder to give the engine.
  const std::string& adresse() const { return bus_->adresse(); }
  std::string dossier_execution() const { return execution_.chemin().string(); }

 private:
  DossierTemporaire execution_;
  std::optional<BusPrive> bus_;
};

}  // namespace quillax::test
