/*
 * Deletes the files a capture record points to, skipping absent or empty paths.
 */
#include "fichiers_capture.hpp"

#include <filesystem>
#include <system_error>

#include "config.hpp"

namespace quillax {

void _supprimer_fichiers(const db::Fiche& fiche) {
  for (const auto* relatif : {&fiche.fichier, fiche.fichier_annote ? &*fiche.fichier_annote : nullptr,
                              fiche.vignette ? &*fiche.vignette : nullptr}) {
    if (!relatif || relatif->empty()) continue;
    // With an error code, a failed removal does not throw and the next file is still tried.
    std::error_code deja_absent;
    std::filesystem::remove(config::resoudre(*relatif), deja_absent);
  }
}

}  // namespace quillax
