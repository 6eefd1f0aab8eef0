#pragma once

#include <optional>
#include <string>

#include "base/image.hpp"
#include "bibliotheque/db.hpp"

namespace quillax::en_attente {

// Temporary captures handed to the application as shared pixels: their record exists, their
// PNG file is written only if some caller needs it. Their pixels stay, until the area
// selector crops or deletes them, in a shared file named after the capture: the engine keeps
// nothing in memory between requests.

// Keeps the pixels of the shared file `nom_partage` for capture `fiche`, whatever the
// application does with that name. Beyond a few kept, the oldest is dropped.
void garder(const db::Fiche& fiche, const std::string& nom_partage);

// The kept pixels of a temporary capture; nothing when none are kept.
std::optional<Image> lire(const db::Fiche& fiche);

// Writes the kept pixels of a temporary capture to its record's file, if they are kept.
void ecrire_si_gardee(const db::Fiche& fiche);

// Drops the kept pixels of a capture, if any, and the hand-over files of an application that
// stopped before it unlinked them.
void oublier(const db::Fiche& fiche);

// The start of the names of the files handed to the application.
std::string prefixe_remise();

}  // namespace quillax::en_attente
