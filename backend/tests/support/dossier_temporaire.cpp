/*
 * Scoped guards for a temporary folder and for environment variables, combined into an isolated
 * environment. Members are destroyed in reverse order, so the variables are restored before the
 * folder they point to is removed.
 */
#include "support/dossier_temporaire.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>

namespace quillax::test {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() {
  std::string modele = (fs::temp_directory_path() / "quillax-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, hence the mutable string.
  if (!mkdtemp(modele.data())) throw std::runtime_error("mkdtemp a échoué");
  chemin_ = modele;
}

DossierTemporaire::~DossierTemporaire() {
  // With an error code, remove_all reports failure without throwing from a destructor.
  std::error_code ignore;
  fs::remove_all(chemin_, ignore);
}

VariableTemporaire::VariableTemporaire(std::string nom, const std::optional<std::string>& valeur)
    : nom_(std::move(nom)) {
  // Copied, since a later setenv may invalidate getenv's pointer.
  if (const char* avant = std::getenv(nom_.c_str())) avant_ = avant;
  if (valeur) setenv(nom_.c_str(), valeur->c_str(), 1);
  else unsetenv(nom_.c_str());
}

VariableTemporaire::~VariableTemporaire() {
  if (avant_) setenv(nom_.c_str(), avant_->c_str(), 1);
  else unsetenv(nom_.c_str());
}

EnvironnementIsole::EnvironnementIsole()
    : donnees_(racine_.chemin() / "donnees"),
      var_donnees_("QUILLAX_DONNEES", donnees_.string()),
      var_maison_("HOME", racine_.chemin().string()) {}

}  // namespace quillax::test
