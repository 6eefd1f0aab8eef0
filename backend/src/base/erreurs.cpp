/*
 * Turns system and SQLite error codes into French sentences the user can act on. The phrase
 * functions return nothing for a cause they do not know, and echec_fichier then throws the
 * technical error instead of an ErreurExpliquee. In both cases the technical text travels with the
 * exception.
 */
#include "base/erreurs.hpp"

#include <sqlite3.h>

#include <cerrno>
#include <system_error>

namespace quillax {

std::optional<std::string> phrase_systeme(int code, const std::filesystem::path& dossier) {
  const std::string nom = dossier.string();
  switch (code) {
    case ENOSPC:
#ifdef EDQUOT
    case EDQUOT:
#endif
      return std::string(DISQUE_PLEIN);
    case EROFS:
      return "Dossier en lecture seule (" + nom +
             "): choisissez-en un autre ou rendez-le accessible en écriture, puis réessayez.";
    case EACCES:
    case EPERM:
      return "Dossier non accessible en écriture (" + nom +
             "): vérifiez ses droits ou choisissez-en un autre, puis réessayez.";
    case ENOENT:
    case ENOTDIR:
      return "Dossier introuvable (" + nom + "): vérifiez qu'il existe ou choisissez-en un autre, puis réessayez.";
    default:
      return std::nullopt;
  }
}

void echec_fichier(int code, const std::filesystem::path& dossier, const std::string& detail) {
  const std::system_error technique(code, std::generic_category(), detail);
  if (auto phrase = phrase_systeme(code, dossier)) throw ErreurExpliquee(*phrase, technique.what());
  throw technique;
}

// The number is only read as an errno value in the generic and system categories; in another
// category the same number could mean something else, so the original error is rethrown.
void echec_fichier(const std::filesystem::filesystem_error& erreur, const std::filesystem::path& dossier) {
  if (erreur.code().category() == std::generic_category() || erreur.code().category() == std::system_category())
    if (auto phrase = phrase_systeme(erreur.code().value(), dossier)) throw ErreurExpliquee(*phrase, erreur.what());
  throw erreur;
}

// An extended SQLite code keeps its primary code in the low byte: SQLITE_BUSY_SNAPSHOT is 517, and
// 517 & 0xff is 5, SQLITE_BUSY.
std::optional<std::string> phrase_sqlite(int code) {
  switch (code & 0xff) {
    case SQLITE_FULL:
      return "Base de données pleine: libérez de la place sur le disque puis réessayez.";
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
      return "Bibliothèque occupée par une autre opération: réessayez dans un instant.";
    case SQLITE_READONLY:
      return "Bibliothèque en lecture seule: rendez le dossier de données accessible en écriture puis réessayez.";
    default:
      return std::nullopt;
  }
}

}  // namespace quillax
