#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <vector>

namespace quillax::test {

// A private session bus under dbus-run-session, in a process group of its own, that nothing
// outside the test can reach. `commande` runs inside it: it prints the bus address once what
// it starts is ready, then lasts until its standard input closes. `lanceur` goes before
// dbus-run-session (another user, a cleared environment). With `activation`, the services
// installed on the system start on demand, as on a desktop's bus. Ready when the constructor
// returns; everything ends with the object.
class BusPrive {
 public:
  BusPrive(const std::filesystem::path& dossier, std::vector<std::string> lanceur, std::vector<std::string> commande,
           const std::string& echec, int attente_ms, bool activation = false);
  ~BusPrive();
  BusPrive(const BusPrive&) = delete;
  BusPrive& operator=(const BusPrive&) = delete;

  const std::string& adresse() const { return adresse_; }

 private:
  void terminer();

  pid_t groupe_ = -1;
  int entree_ = -1;  // the bus lasts while this end stays open
  std::string adresse_;
};

}  // namespace quillax::test
