/*
 * Fetches a rectangle of the root window from the X server and lays it out as blue, green, red and
 * a spare byte. The conversion takes the cheapest of three routes the image format allows: one
 * block copy, one copy per row when rows are padded, or a rebuild of each pixel from its colour
 * masks.
 */
#include "capture/x11_image.hpp"

#include <bit>
#include <cstring>

namespace quillax::capture {

namespace {

// For a zero mask countr_zero would give the full width of the type, and shifting by that much is
// undefined.
int decalage(unsigned long masque) { return masque ? std::countr_zero(masque) : 0; }

std::uint8_t composante(unsigned long pixel, unsigned long masque) {
  if (!masque) return 0;
  const unsigned long valeur = (pixel & masque) >> decalage(masque);
  const unsigned long maximum = masque >> decalage(masque);
  // Stretches the component to 0–255 whatever its width: with mask 0xf800 the maximum is 31, so 16
  // becomes 16 × 255 / 31 = 131.
  return static_cast<std::uint8_t>(valeur * 255 / maximum);
}

}  // namespace

// BGRx in memory is what a 32-bit little-endian TrueColor image already is;
// any other layout goes through the masks, pixel by pixel.
void copier_bgrx(XImage& image, std::uint8_t* cible) {
  const std::size_t ligne = static_cast<std::size_t>(image.width) * 4;
  const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
                      image.green_mask == 0xff00 && image.blue_mask == 0xff;
  // bytes_per_line can exceed the pixels' own bytes. A block copy would then carry the padding
  // into `cible` and shift every row after the first.
  if (direct && static_cast<std::size_t>(image.bytes_per_line) == ligne) {
    std::memcpy(cible, image.data, ligne * static_cast<std::size_t>(image.height));
  } else if (direct) {
    for (int y = 0; y < image.height; ++y)
      std::memcpy(cible + y * ligne, image.data + static_cast<std::size_t>(y) * image.bytes_per_line, ligne);
  } else {
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x, cible += 4) {
        const unsigned long pixel = XGetPixel(&image, x, y);
        cible[0] = composante(pixel, image.blue_mask);
        cible[1] = composante(pixel, image.green_mask);
        cible[2] = composante(pixel, image.red_mask);
        cible[3] = 0;
      }
    }
  }
}

Saisie saisir_simple(ConnexionX11& connexion, Window racine, const Zone& zone) {
  ImageX image(XGetImage(connexion.get(), racine, zone.gauche, zone.haut, static_cast<unsigned>(zone.largeur),
                         static_cast<unsigned>(zone.hauteur), AllPlanes, ZPixmap));
  connexion.verifier("XGetImage");
  if (!image) throw ErreurSaisisseur("Le serveur X n'a pas rendu l'image.");
  // Sized for the zone, which is also the size of the image XGetImage returns, so copier_bgrx
  // fills it exactly. XGetImage fails rather than shortening a zone that leaves the root window.
  Saisie saisie{zone.largeur, zone.hauteur,
                std::vector<std::uint8_t>(static_cast<std::size_t>(zone.largeur) * zone.hauteur * 4)};
  copier_bgrx(*image, saisie.bgrx.data());
  return saisie;
}

}  // namespace quillax::capture
