#pragma once

#include <QColor>

namespace quillax {

// A colour of the seed's hue at a given tone (CIELAB lightness, 0 black to 100 white) and
// chroma, the chroma reduced as far as needed to stay within sRGB.
QColor couleurTonale(const QColor& graine, double chroma, double ton);

// The seed's own CIELAB chroma and lightness.
double chromaDe(const QColor& couleur);
double tonDe(const QColor& couleur);

}  // namespace quillax
