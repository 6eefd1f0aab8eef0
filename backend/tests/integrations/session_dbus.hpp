#pragma once

#include <sys/types.h>

#include <string>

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
  ~SessionDbus();
  SessionDbus(const SessionDbus&) = delete;
  SessionDbus& operator=(const SessionDbus&) = delete;

  // The bus address and the runtime folder to give the engine.
  const std::string& adresse() const { return adresse_; }
  std::string dossier_execution() const { return execution_.chemin().string(); }

 private:
  void terminer();

  DossierTemporaire execution_;
  pid_t groupe_ = -1;
  int entree_ = -1;  // the session lasts while this end stays open
  std::string adresse_;
};

}  // namespace quillax::test
