#pragma once

#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>

namespace quillax::coffre {

// A system store that did not answer (none running, no session, too slow).
// Its message never holds the secret.
class CoffreIndisponible : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Where one secret of the current user is kept (the Cirrano token). A system
// store (Secret Service, Keychain, Credential Manager) throws
// CoffreIndisponible when it does not answer.
class Coffre {
 public:
  virtual ~Coffre() = default;
  virtual std::optional<std::string> lire() = 0;
  virtual void ecrire(const std::string& secret) = 0;
  virtual void effacer() = 0;
};

// Fallback store: a file in the data folder that only its owner may read or write.
class CoffreFichier final : public Coffre {
 public:
  std::optional<std::string> lire() override;
  void ecrire(const std::string& secret) override;
  void effacer() override;

  static std::filesystem::path chemin();
};

// The system store while it answers, the file while it does not. A value
// found in the file while the system store answers was written during an
// outage: it is newer, so it moves into the system store and the file goes.
class CoffreAvecSecours final : public Coffre {
 public:
  CoffreAvecSecours(Coffre& systeme, Coffre& secours) : systeme_(systeme), secours_(secours) {}
  std::optional<std::string> lire() override;
  void ecrire(const std::string& secret) override;
  void effacer() override;

 private:
  Coffre& systeme_;
  Coffre& secours_;
};

// The store of this process, chosen on first use.
Coffre& coffre();

// The system's own store, defined beside its binding: the Keychain, the
// Credential Manager or the Secret Service.
Coffre& coffre_du_systeme();

}  // namespace quillax::coffre
