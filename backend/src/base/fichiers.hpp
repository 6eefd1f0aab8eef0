#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

namespace quillax {

// The whole content of a file, or nothing when it cannot be opened.
std::optional<std::string> lire_fichier(const std::filesystem::path& chemin);

// The same, failing with `echec` followed by the path when it cannot be opened.
std::string lire_fichier(const std::filesystem::path& chemin, std::string_view echec);

// Creates the folder (and its missing parents) when it does not exist yet; the
// folder itself then belongs to its owner alone (700). One found is left as it is.
void creer_dossier_prive(const std::filesystem::path& dossier);

// A file removed, whatever happens, when this goes out of scope; one that
// never came to be is fine.
class FichierProvisoire {
 public:
  explicit FichierProvisoire(std::filesystem::path chemin) : chemin_(std::move(chemin)) {}
  ~FichierProvisoire();
  FichierProvisoire(const FichierProvisoire&) = delete;
  FichierProvisoire& operator=(const FichierProvisoire&) = delete;

  const std::filesystem::path& chemin() const { return chemin_; }
  // It exists and holds at least one byte.
  bool rempli() const;

 private:
  std::filesystem::path chemin_;
};

}  // namespace quillax
