#pragma once

#include <vector>

#include "base/image.hpp"

namespace quillax::ocr {

// Tesseract reads dark text on light paper at a glyph height of about 30 px;
// screens show text of 9 to 14 px, and light on dark as often as not.
inline constexpr double HAUTEUR_GLYPHES_VISEE = 20.0;  // median height of a glyph's ink
inline constexpr double AGRANDISSEMENT_MAX = 4.0;
// Glyphs more than twice too high are brought down to twice the height, by no
// less than a quarter.
inline constexpr double REDUCTION_SEUIL = 0.5;
inline constexpr double REDUCTION_MIN = 0.25;
// A picture of a full screen or more is not scaled up: its lines are found
// and read as well at their own size (Tesseract scales each line it reads),
// and finding them costs with each pixel.
inline constexpr long long PIXELS_PREPARES_MAX = 2'100'000;

// Grey levels of the image, without transparency (transparent pixels are white paper).
Image en_gris(const Image& image);

// Each tile whose background is dark is inverted, so that all text is dark on
// light; a tile without a flat background (a photograph) becomes blank paper.
void redresser_polarite(Image& gris);

// The ink's connected pieces (eight neighbours) on dark-on-light grey, ink
// being darker than the threshold: each pixel's piece, and each piece's box.
// The dark half by default; a threshold of each tile's own would hollow out
// strokes wider than a tile.
struct Boite {
  int y0 = 1 << 30, y1 = -1, x0 = 1 << 30, x1 = -1;
  long pixels = 0;
  int hauteur() const { return y1 - y0 + 1; }
  int largeur() const { return x1 - x0 + 1; }
};
struct Pieces {
  std::vector<int> piece;  // -1 outside the ink
  std::vector<Boite> boites;
};
Pieces pieces(const Image& gris, int seuil = 128);

// Median height of the ink's connected pieces on dark-on-light grey; 0 without ink.
double hauteur_glyphes(const Image& gris);
// Frames and rules far larger than the glyphs become paper; the glyphs' median height.
double effacer_cadres(Image& gris);

// The grey image scaled up by the factor, bilinear.
Image agrandir(const Image& gris, double facteur);
// The grey image scaled down by the factor (below 1), each pixel the mean of those it covers.
Image reduire(const Image& gris, double facteur);

// All of it on the picture's grey levels (en_gris): the picture Tesseract
// reads best, and the factor it was scaled by. Taking the grey alone lets a
// caller free the picture's own pixels first.
struct PagePreparee {
  Image gris;
  double facteur = 1.0;
};
PagePreparee preparer(Image gris);

}  // namespace quillax::ocr
