/*
 * Fetches a rectangle of the root window with XGetImage and rewrites its pixels as BGRx rows
 * without padding. saisir_simple holds the XImage in an ImageX while ajouter_bgrx reads it, so the
 * image is freed on an exception too. The layout decides between one block copy, a copy per row
 * and a conversion per pixel. The shared-memory grab uses ajouter_bgrx as well, appending band
 * after band to one buffer.
 */
#include "plateformes/x11/x11_image.hpp"

#include <bit>

namespace quillax::capture {

namespace {

int decalage(unsigned long masque) { return masque ? std::countr_zero(masque) : 0; }

// Scales a channel of any width to 0..255. With mask 0xf800 the shift is 11 and the maximum 31, so
// a raw 16 gives 16 * 255 / 31 = 131 and 31 gives 255. An empty mask returns early because the
// maximum would be 0 and the division undefined.
std::uint8_t composante(unsigned long pixel, unsigned long masque) {
  if (!masque) return 0;
  const unsigned long valeur = (pixel & masque) >> decalage(masque);
  const unsigned long maximum = masque >> decalage(masque);
  return static_cast<std::uint8_t>(valeur * 255 / maximum);
}

}  // namespace

// BGRx in memory is what a 32-bit little-endian TrueColor image already is;
// any other layout goes through the masks, pixel by pixel.
void ajouter_bgrx(XImage& image, std::vector<std::uint8_t>& cible) {
  const std::size_t ligne = static_cast<std::size_t>(image.width) * 4;
  const bool direct = image.bits_per_pixel == 32 && image.byte_order == LSBFirst && image.red_mask == 0xff0000 &&
                      image.green_mask == 0xff00 && image.blue_mask == 0xff;
  const auto* donnees = reinterpret_cast<const std::uint8_t*>(image.data);
  if (direct && static_cast<std::size_t>(image.bytes_per_line) == ligne) {
    cible.insert(cible.end(), donnees, donnees + ligne * static_cast<std::size_t>(image.height));
  } else if (direct) {
    // Rows carry padding here: the source advances by bytes_per_line, but only `ligne` bytes of
    // each are kept.
    for (int y = 0; y < image.height; ++y) {
      const std::uint8_t* rangee = donnees + static_cast<std::size_t>(y) * image.bytes_per_line;
      cible.insert(cible.end(), rangee, rangee + ligne);
    }
  } else {
    const std::size_t avant = cible.size();
    cible.resize(avant + ligne * static_cast<std::size_t>(image.height));
    std::uint8_t* pixel = cible.data() + avant;
    for (int y = 0; y < image.height; ++y) {
      for (int x = 0; x < image.width; ++x, pixel += 4) {
        const unsigned long valeur = XGetPixel(&image, x, y);
        pixel[0] = composante(valeur, image.blue_mask);
        pixel[1] = composante(valeur, image.green_mask);
        pixel[2] = composante(valeur, image.red_mask);
        pixel[3] = 0;
      }
    }
  }
}

Saisie saisir_simple(ConnexionX11& connexion, Window racine, const Zone& zone) {
  ImageX image(XGetImage(connexion.get(), racine, zone.gauche, zone.haut, static_cast<unsigned>(zone.largeur),
                         static_cast<unsigned>(zone.hauteur), AllPlanes, ZPixmap));
  connexion.verifier("XGetImage");
  if (!image) throw ErreurSaisisseur("Le serveur X n'a pas rendu l'image.");
  Saisie saisie{zone.largeur, zone.hauteur, {}};
  saisie.bgrx.reserve(static_cast<std::size_t>(zone.largeur) * zone.hauteur * 4);
  ajouter_bgrx(*image, saisie.bgrx);
  return saisie;
}

}  // namespace quillax::capture
