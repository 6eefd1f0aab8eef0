#pragma once

#include <QImage>
#include <QSize>

namespace quillax {

// An image of that size and format whose pixels are still to be written, backed by huge pages
// where the system allows: the first write to a fresh full-screen picture otherwise costs a
// page fault per 4 KB, more than the drawing that fills it. Null when it cannot be had.
QImage imageFraiche(QSize taille, QImage::Format format);

}  // namespace quillax
