#pragma once

#include <QPainter>

#include "annotations/crayon.hpp"

namespace quillax::annotations {

// Draws a finished pen stroke as peindreAnnotation would, from a picture of it kept per view
// (its points, colour, width, the painter's transform and surface). Stroking a long polyline
// with round joins is the dearest thing an editor frame draws, and any change of the objects
// redraws them all. Short strokes and turned views are drawn directly.
void peindreCrayonMemorise(QPainter& canvas, const Crayon& crayon);

}  // namespace quillax::annotations
