#pragma once

#include "services/coffre.hpp"

namespace quillax::coffre {

// The Cirrano token as a generic password of the user's Keychain. A failure
// other than "no such item" throws CoffreIndisponible with the system's
// status, never the secret.
class CoffreTrousseau final : public Coffre {
 public:
  std::optional<std::string> lire() override;
  void ecrire(const std::string& secret) override;
  void effacer() override;
};

}  // namespace quillax::coffre
