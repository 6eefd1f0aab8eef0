/*
 * Owns an off-screen bitmap selected in its memory context, and copies its rows out as pixels in
 * the layout the caller describes.
 */
#include "plateformes/windows/gdi.hpp"

namespace quillax::windows {

// The bitmap is made from source: a new memory context holds a 1x1 monochrome bitmap, and one
// compatible with it would have no colour.
BitmapMemoire::BitmapMemoire(HDC source, int largeur, int hauteur)
    : contexte_(CreateCompatibleDC(source)),
      bitmap_(CreateCompatibleBitmap(source, largeur, hauteur)),
      ancien_(SelectObject(contexte_, bitmap_)) {}

BitmapMemoire::~BitmapMemoire() {
  // A bitmap still selected into a context is not deleted: put the old one back first.
  if (ancien_) SelectObject(contexte_, ancien_);
  if (bitmap_) DeleteObject(bitmap_);
  if (contexte_) DeleteDC(contexte_);
}

int BitmapMemoire::lire_bits(std::uint32_t debut, std::uint32_t lignes, std::uint8_t* tampon,
                             const capture::EnTeteBitmap& entete, std::uint32_t usage) {
  BITMAPINFO info{};
  BITMAPINFOHEADER& h = info.bmiHeader;
  h.biSize = entete.taille;
  h.biWidth = entete.largeur;
  h.biHeight = entete.hauteur;
  h.biPlanes = entete.plans;
  h.biBitCount = entete.bits;
  h.biCompression = entete.compression;
  h.biSizeImage = entete.taille_image;
  h.biXPelsPerMeter = entete.pixels_par_metre_x;
  h.biYPelsPerMeter = entete.pixels_par_metre_y;
  h.biClrUsed = entete.couleurs;
  h.biClrImportant = entete.couleurs_importantes;
  // The result is the number of rows copied, 0 on failure.
  return GetDIBits(contexte_, bitmap_, debut, lignes, tampon, &info, usage);
}

}  // namespace quillax::windows
