#include "support/dossier_temporaire.hpp"

#include <cstdlib>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "services/pixels_partages.hpp"

namespace quillax::test {

namespace fs = std::filesystem;

DossierTemporaire::DossierTemporaire() {
  std::string modele = (fs::temp_directory_path() / "quillax-test-XXXXXX").string();
  // mkdtemp writes the final name over the X's, hence the mutable string.
  if (!mkdtemp(modele.data())) throw std::runtime_error("mkdtemp a échoué");
  chemin_ = modele;
}

namespace {

// The shared pixel files of engines whose data folder was `dossier` (itself or its "donnees"),
// whatever user ran them: an engine killed between a grab and its crop leaves its file for its
// next start, which never comes for a test's folder.
void retirer_pixels_partages(const fs::path& dossier) {
  std::vector<std::string> empreintes;
  for (const fs::path& donnees : {dossier, dossier / "donnees"}) {
    const std::string prefixe = pixels_partages::prefixe(donnees);  // "/quillax-UID-EMPREINTE-"
    const std::size_t apres_uid = prefixe.find('-', prefixe.find('-') + 1);
    if (apres_uid == std::string::npos) return;
    empreintes.push_back(prefixe.substr(apres_uid));
  }
  std::error_code ignore;
  for (const auto& entree : fs::directory_iterator("/dev/shm", ignore)) {
    const std::string nom = entree.path().filename().string();
    if (!nom.starts_with("quillax-")) continue;
    for (const std::string& empreinte : empreintes)
      if (nom.find(empreinte) != std::string::npos) fs::remove(entree.path(), ignore);
  }
}

}  // namespace

DossierTemporaire::~DossierTemporaire() {
  std::error_code ignore;
  fs::remove_all(chemin_, ignore);
  retirer_pixels_partages(chemin_);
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
