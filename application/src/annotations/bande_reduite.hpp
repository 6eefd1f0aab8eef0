#pragma once

#include <QImage>
#include <QSize>

namespace quillax::annotations {

// Rows [debut, fin) of `image` reduced to `taille`, each pixel the mean of the source area it
// covers (premultiplied ARGB32). A row depends only on its own source rows: bands made apart
// join without a seam, so a tall picture's reduced copy is made only where it is shown.
QImage bandeReduite(const QImage& image, QSize taille, int debut, int fin);

}  // namespace quillax::annotations
