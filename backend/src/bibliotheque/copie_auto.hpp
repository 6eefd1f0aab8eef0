#pragma once

#include "bibliotheque/db.hpp"

namespace quillax {

// Copies the capture's final image when the user asked for it (copie_auto);
// a clipboard that fails does not fail the route.
void copie_automatique(const db::Fiche& fiche);

}  // namespace quillax
