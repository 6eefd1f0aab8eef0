#include "config/jeton.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <system_error>

#include "base/fichiers.hpp"
#include "base/nombres.hpp"
#include "base/securite.hpp"
#include "config/donnees.hpp"

namespace quillax::config {

namespace fs = std::filesystem;

namespace {

// Written under a private name with owner-only rights, then linked into place:
// the token is never readable by others nor seen half written.
void creer_fichier_jeton(const fs::path& chemin) {
  std::string modele = (chemin.parent_path() / ".jeton-XXXXXX").string();
  const int fd = mkstemp(modele.data());
  if (fd < 0) throw std::system_error(errno, std::generic_category(), "Création du jeton impossible");
  fchmod(fd, S_IRUSR | S_IWUSR);
  const std::string jeton = hex_aleatoire(16);
  const bool ecrit = write(fd, jeton.data(), jeton.size()) == static_cast<ssize_t>(jeton.size());
  close(fd);
  const bool lie = ecrit && (link(modele.c_str(), chemin.c_str()) == 0 || errno == EEXIST);
  const int erreur = errno;
  unlink(modele.c_str());
  if (!lie) throw std::system_error(erreur, std::generic_category(), "Création du jeton impossible");
}

}  // namespace

std::string jeton_local() {
  const fs::path chemin = dossier_donnees() / "jeton.txt";
  if (!fs::exists(chemin)) creer_fichier_jeton(chemin);
  return rogner(lire_fichier(chemin, "Lecture impossible: "));
}

}  // namespace quillax::config
