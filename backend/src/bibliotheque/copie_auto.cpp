#include "bibliotheque/copie_auto.hpp"

#include <cstdio>
#include <exception>

#include "bibliotheque/reglages.hpp"
#include "bibliotheque/stockage.hpp"
#include "services/presse_papiers.hpp"

namespace quillax {

void copie_automatique(const db::Fiche& fiche) {
  if (reglages::lire()["copie_auto"] != "1") return;
  try {
    presse_papiers::copier_image(_fichier_final(fiche));
  } catch (const std::exception& e) {
    // The capture is stored already: a clipboard that cannot take it must not
    // make the capture look failed.
    std::fprintf(stderr, "Copie automatique ignorée: %s\n", e.what());
  }
}

}  // namespace quillax
