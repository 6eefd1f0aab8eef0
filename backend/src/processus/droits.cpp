/*
 * Closes a fixed list of folders and files to group and others, skipping paths that are missing or
 * already closed. A refused change is logged and the next path is tried, so one failure does not
 * stop startup.
 */
#include "processus/droits.hpp"

#include <cstdio>
#include <filesystem>

#include "config/donnees.hpp"
#include "services/coffre.hpp"

namespace quillax {

namespace fs = std::filesystem;

namespace {

void resserrer(const fs::path& chemin, fs::perms voulus) {
  std::error_code erreur;
  const auto etat = fs::status(chemin, erreur);
  if (erreur || !fs::exists(etat)) return;
  // Mode 0644 has group and other bits and becomes 0600; 0600 or a stricter 0400 has none and is
  // left alone, without a log line.
  if ((etat.permissions() & (fs::perms::group_all | fs::perms::others_all)) == fs::perms::none) return;
  fs::permissions(chemin, voulus, erreur);
  if (erreur) {
    std::fprintf(stderr, "Droits non resserrés: %s (%s)\n", chemin.c_str(), erreur.message().c_str());
  } else {
    std::fprintf(stderr, "Droits resserrés: %s\n", chemin.c_str());
  }
}

}  // namespace

void resserrer_droits() {
  const fs::path donnees = config::dossier_donnees();
  for (const char* dossier : {"captures", "vignettes"}) resserrer(donnees / dossier, fs::perms::owner_all);
  const fs::path base = config::chemin_base();
  for (const fs::path& fichier : {base, fs::path(base.string() + "-journal"), fs::path(base.string() + "-wal"),
                                  fs::path(base.string() + "-shm"), donnees / "jeton.txt",
                                  coffre::CoffreFichier::chemin()})
    resserrer(fichier, fs::perms::owner_read | fs::perms::owner_write);
  std::fflush(stderr);
}

}  // namespace quillax
