#pragma once

#include <httplib.h>

#include <filesystem>

#include "base/json.hpp"

namespace quillax::routes {

// Sends a PNG file with a cache lifetime of zero; a missing file is a server fault.
void repondre_png(httplib::Response& reponse, const std::filesystem::path& chemin);

// The value of a JSON member, null when absent; it lives as long as the object.
template <typename J>
const J& membre(const J& objet, const char* nom) {
  static const J nul;
  const auto it = objet.find(nom);
  return it == objet.end() ? nul : *it;
}

// A rectangle of an image given as x, y, largeur and hauteur (numbers, or
// texts holding whole numbers), brought inside the image of this size.
struct ZoneImage {
  int x, y, largeur, hauteur;
};
inline constexpr const char* ZONE_IMAGE_ATTENDUE = "Zone attendue: x, y, largeur, hauteur.";
// Throws a 400 reply with ZONE_IMAGE_ATTENDUE when a member is missing or unreadable.
ZoneImage zone_dans(const Json& corps, int largeur_image, int hauteur_image);

}  // namespace quillax::routes
