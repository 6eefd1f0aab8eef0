#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/image.hpp"
#include "bibliotheque/db.hpp"

namespace quillax::en_attente {

// Temporary captures handed to the application as shared pixels: their record exists, their
// PNG file is written only if some caller needs it. The area selector crops them or deletes
// them, and only the selected area is then encoded.
struct Saisie {
  db::Fiche fiche;
  Image image;
  // The shared file, until it is known to be gone.
  std::string nom_partage;
};

// Keeps the grab of `saisie.fiche`. Beyond a few kept, the oldest is written to its file.
void garder(Saisie saisie);

// The grab of capture cid, taken out, its shared file removed; nothing when none is kept.
std::optional<Saisie> prendre(std::int64_t cid);

// Writes the grab of capture cid to its record's file, if it is kept here.
void ecrire_si_gardee(std::int64_t cid);

// Drops the grab of capture cid and its shared file, if any.
void oublier(std::int64_t cid);

}  // namespace quillax::en_attente
