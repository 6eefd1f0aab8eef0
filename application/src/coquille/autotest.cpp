#include "coquille/autotest.hpp"

#include "noyau/dossier_donnees.hpp"

namespace quillax {

std::optional<QString> autotest() {
  auto mode = variableEnvironnement("QUILLAX_AUTOTEST");
  auto donnees = variableEnvironnement("QUILLAX_DONNEES");
  if (!mode || mode->isEmpty() || !donnees || donnees->isEmpty()) return std::nullopt;
  return mode;
}

}  // namespace quillax
