#pragma once

#include <gio/gio.h>

#include <string>

namespace quillax::test {

// Owns the Secret Service's name on the session bus at `adresse_bus` and
// never answers a call: a keyring that hangs. Its name is owned when the
// constructor returns.
class SecretServiceMuet {
 public:
  explicit SecretServiceMuet(const std::string& adresse_bus);
  ~SecretServiceMuet();
  SecretServiceMuet(const SecretServiceMuet&) = delete;
  SecretServiceMuet& operator=(const SecretServiceMuet&) = delete;

 private:
  GDBusConnection* connexion_ = nullptr;
  guint filtre_ = 0;
};

}  // namespace quillax::test
