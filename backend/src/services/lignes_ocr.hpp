#pragma once

#include <vector>

#include "base/image.hpp"

namespace quillax::ocr {

// A stretch of one line of text, in the picture's pixels. Stretches of one
// row share its number: a row is what a person reads left to right.
struct Segment {
  int x = 0, y = 0, largeur = 0, hauteur = 0;
  int rangee = 0;
};

// The stretches of text on dark-on-light grey, in reading order: blocks (a
// window's text, a column) top to bottom, the rows of each block top to
// bottom, left to right within a row. A stretch ends where the gap to the next
// glyph is wider than its line is high, as between two windows or columns, so
// that recognition never runs over empty paper. facteur: the one the page was
// scaled by from the screen's pixels (preparer), large text included.
std::vector<Segment> segments_de_texte(const Image& gris, double facteur = 1.0);

}  // namespace quillax::ocr
