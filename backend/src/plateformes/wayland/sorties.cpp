// The compositor's outputs: wl_output for each one, in the order the registry
// announces them, and xdg-output for its name and logical place and size.
#include "plateformes/wayland/connexion.hpp"
#include "plateformes/wayland/wayland.hpp"

namespace quillax::wayland {

std::vector<Sortie> sorties() {
  const Connexion connexion;
  std::vector<Sortie> resultat;
  for (const auto& liee : connexion.sorties())
    if (liee->infos.largeur > 0 && liee->infos.hauteur > 0) resultat.push_back(liee->infos);
  if (resultat.empty()) throw ErreurWayland("aucune sortie");
  return resultat;
}

}  // namespace quillax::wayland
