#pragma once

#include "services/coffre.hpp"

namespace quillax::coffre {

// The Cirrano token as a generic credential of the current user in the
// Credential Manager. A failure other than "no such credential" throws
// CoffreIndisponible with the system's error number, never the secret.
class CoffreIdentifiants final : public Coffre {
 public:
  std::optional<std::string> lire() override;
  void ecrire(const std::string& secret) override;
  void effacer() override;
};

}  // namespace quillax::coffre
