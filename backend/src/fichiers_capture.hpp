#pragma once

#include "db.hpp"

namespace quillax {

// Deletes the capture's source, annotated and thumbnail files; files already gone are fine.
void _supprimer_fichiers(const db::Fiche& fiche);

}  // namespace quillax
