#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/image.hpp"
#include "bibliotheque/db.hpp"
#include "services/pixels_partages.hpp"

namespace quillax {

// Steps shared by every route that works on a capture.

// The record of capture cid, ephemeral or not; 404 "Capture introuvable." otherwise.
// A grab kept as shared pixels is written to its file first: every caller finds it there.
db::Fiche _capture_ou_404(std::int64_t cid);

// The record alone, its kept pixels left where they are (for the crop, which reads them).
db::Fiche _fiche_ou_404(std::int64_t cid);

// The annotated image when there is one, else the source image.
std::filesystem::path _fichier_final(const db::Fiche& fiche);

// Deletes the capture's source, annotated and thumbnail files; files already gone are fine.
void _supprimer_fichiers(const db::Fiche& fiche);

// Stores a new capture (image, thumbnail, record) and, unless it is ephemeral,
// trims the history to the user's limit.
db::Fiche _enregistrer_image(const Image& image, const std::string& mode, double echelle,
                             const std::string& ecran, bool ephemere = false);

// Stores a temporary capture whose pixels go to the application through a shared file, kept
// in a second shared file for its crop and written as PNG only when a caller needs its file.
// Where the system has no shared files, the PNG is written at once and the description is
// absent.
struct SaisiePartagee {
  db::Fiche fiche;
  std::optional<pixels_partages::Description> pixels;
};
SaisiePartagee _enregistrer_saisie_partagee(const Image& image, const std::string& mode, double echelle,
                                            const std::string& ecran);

// Stores an annotated image and its objects (JSON, or null) on the capture,
// with a new thumbnail; 404 "Capture introuvable." when the record is gone.
// On any failure no file is left that no record names.
db::Fiche _enregistrer_annotation(const db::Fiche& fiche, const Image& image, const Json& objets);

// Removes the temporary image files an interrupted write left behind.
void _retirer_provisoires();

}  // namespace quillax
