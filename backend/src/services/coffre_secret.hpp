#pragma once

#include <chrono>

#include "services/coffre.hpp"

namespace quillax::coffre {

// Past this wait the Secret Service counts as absent and the file takes over.
inline constexpr std::chrono::milliseconds DELAI_COFFRE{3000};

// The Cirrano token in the Secret Service of the session bus: one entry of
// Quillax's own schema, under the current user's name, in the default
// collection. Every call throws CoffreIndisponible when no session bus is
// announced, or when the bus or the service fails or does not answer in time.
class CoffreSecret final : public Coffre {
 public:
  explicit CoffreSecret(std::chrono::milliseconds delai = DELAI_COFFRE) : delai_(delai) {}
  std::optional<std::string> lire() override;
  void ecrire(const std::string& secret) override;
  void effacer() override;

 private:
  std::chrono::milliseconds delai_;
};

}  // namespace quillax::coffre
