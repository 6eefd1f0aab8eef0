#include "services/coffre.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "base/fichiers.hpp"
#include "config/donnees.hpp"

namespace quillax::coffre {

namespace fs = std::filesystem;

fs::path CoffreFichier::chemin() { return config::dossier_donnees() / "cirrano_jeton"; }

std::optional<std::string> CoffreFichier::lire() {
  auto contenu = lire_fichier(chemin());
  if (!contenu || contenu->empty()) return std::nullopt;
  return contenu;
}

void CoffreFichier::ecrire(const std::string& secret) {
  const fs::path cible = chemin();
  std::string provisoire = (cible.parent_path() / ".cirrano_jeton-XXXXXX").string();
  // mkstemp creates the file with owner-only rights before anything is written.
  const int fd = mkstemp(provisoire.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Coffre inaccessible");
  const bool ecrit = write(fd, secret.data(), secret.size()) == static_cast<ssize_t>(secret.size()) &&
                     fsync(fd) == 0;
  close(fd);
  if (!ecrit || rename(provisoire.c_str(), cible.c_str()) != 0) {
    const int erreur = errno;
    unlink(provisoire.c_str());
    throw std::system_error(erreur, std::generic_category(), "Coffre inaccessible");
  }
}

void CoffreFichier::effacer() {
  fs::remove(chemin());
}

std::optional<std::string> CoffreAvecSecours::lire() {
  std::optional<std::string> du_systeme;
  try {
    du_systeme = systeme_.lire();
  } catch (const CoffreIndisponible&) {
    return secours_.lire();
  }
  std::optional<std::string> du_fichier = secours_.lire();
  if (!du_fichier) return du_systeme;
  try {
    systeme_.ecrire(*du_fichier);
  } catch (const CoffreIndisponible&) {
    return du_fichier;
  }
  secours_.effacer();
  return du_fichier;
}

void CoffreAvecSecours::ecrire(const std::string& secret) {
  try {
    systeme_.ecrire(secret);
  } catch (const CoffreIndisponible&) {
    secours_.ecrire(secret);
    return;
  }
  // An older value left from an outage must not win over this one later.
  secours_.effacer();
}

void CoffreAvecSecours::effacer() {
  try {
    systeme_.effacer();
  } catch (const CoffreIndisponible&) {
    // Nothing to reach there; the file is cleared all the same.
  }
  secours_.effacer();
}

// The Keychain, the Credential Manager or the Secret Service, in front of the same file.
Coffre& coffre() {
  static CoffreFichier fichier;
  static CoffreAvecSecours choisi(coffre_du_systeme(), fichier);
  return choisi;
}

}  // namespace quillax::coffre
