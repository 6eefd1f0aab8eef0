#include "capture/saisisseur.hpp"

namespace quillax::capture {

Image en_rgb(const Saisie& saisie) {
  const std::size_t pixels = static_cast<std::size_t>(saisie.largeur) * static_cast<std::size_t>(saisie.hauteur);
  Image image{saisie.largeur, saisie.hauteur, 3, std::vector<std::uint8_t>(pixels * 3)};
  const std::uint8_t* source = saisie.bgrx.data();
  std::uint8_t* cible = image.octets.data();
  for (std::size_t i = 0; i < pixels; ++i, source += 4, cible += 3) {
    cible[0] = source[2];
    cible[1] = source[1];
    cible[2] = source[0];
  }
  return image;
}

}  // namespace quillax::capture
