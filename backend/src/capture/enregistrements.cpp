/*
 * Converts displays, windows and the pointer to JSON, where a missing value is either null or left
 * out, depending on the member.
 */
#include "capture/enregistrements.hpp"

namespace quillax::capture {

Json en_json(const Ecran& ecran) {
  Json json{{"id", ecran.id},         {"gauche", ecran.gauche},       {"haut", ecran.haut},
            {"largeur", ecran.largeur}, {"hauteur", ecran.hauteur}, {"principal", ecran.principal}};
  // A null name means the display has none known; avec_nom false drops the member altogether.
  if (ecran.avec_nom) json["nom"] = ecran.nom ? Json(*ecran.nom) : Json(nullptr);
  return json;
}

Json en_json(const Fenetre& fenetre) {
  Json json{{"id", fenetre.id},         {"titre", fenetre.titre}, {"application", fenetre.application},
            {"gauche", fenetre.gauche}, {"haut", fenetre.haut},   {"largeur", fenetre.largeur},
            {"hauteur", fenetre.hauteur}};
  if (fenetre.empilement) json["empilement"] = *fenetre.empilement;
  return json;
}

Json en_json(const std::optional<Souris>& souris) {
  // An unknown pointer becomes JSON null, not an empty object.
  if (!souris) return nullptr;
  return Json{{"x", souris->x}, {"y", souris->y}};
}

}  // namespace quillax::capture
