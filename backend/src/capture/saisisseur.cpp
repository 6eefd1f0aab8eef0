#include "capture/saisisseur.hpp"

#include <utility>

namespace quillax::capture {

Image en_rgb(Saisie saisie) {
  const std::size_t pixels = static_cast<std::size_t>(saisie.largeur) * static_cast<std::size_t>(saisie.hauteur);
  std::uint8_t* octets = saisie.bgrx.data();
  // Pixel i is written at 3i, below where pixel i + 1 is read (4i + 4).
  for (std::size_t i = 0; i < pixels; ++i) {
    const std::uint8_t bleu = octets[4 * i];
    const std::uint8_t vert = octets[4 * i + 1];
    const std::uint8_t rouge = octets[4 * i + 2];
    octets[3 * i] = rouge;
    octets[3 * i + 1] = vert;
    octets[3 * i + 2] = bleu;
  }
  saisie.bgrx.resize(pixels * 3);
  return Image{saisie.largeur, saisie.hauteur, 3, std::move(saisie.bgrx)};
}

}  // namespace quillax::capture
