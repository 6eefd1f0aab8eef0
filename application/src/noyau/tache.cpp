/*
 * Holds the one failure handler shared by all tasks, empty until definirGestionnaireEchecs sets
 * it.
 */
#include "noyau/tache.hpp"

#include <utility>

namespace quillax {

namespace {

GestionnaireEchecs& gestionnaire() {
  static GestionnaireEchecs courant;
  return courant;
}

}  // namespace

GestionnaireEchecs definirGestionnaireEchecs(GestionnaireEchecs nouveau) {
  return std::exchange(gestionnaire(), std::move(nouveau));
}

namespace detail {

void signalerEchec(std::exception_ptr echec) noexcept {
  try {
    // With no handler set the failure is dropped; whatever the handler throws is swallowed.
    if (gestionnaire()) gestionnaire()(echec);
  } catch (...) {
  }
}

}  // namespace detail

}  // namespace quillax
