#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace quillax::coffre {

// Where one secret of the current user is kept (the Cirrano token).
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

 private:
  static std::filesystem::path chemin();
};

// The store of this process, chosen on first use.
Coffre& coffre();

}  // namespace quillax::coffre
