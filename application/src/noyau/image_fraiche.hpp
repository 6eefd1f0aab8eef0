#pragma once

#include <QImage>
#include <QSize>

namespace quillax {

// An image of that size and format whose pixels are still to be written, backed by huge pages
// where the system allows: the first write to a fresh full-screen picture otherwise costs a
// page fault per 4 KB, more than the drawing that fills it. Null when it cannot be had.
QImage imageFraiche(QSize taille, QImage::Format format);

// The same, in the memory that the last image made here left when its last copy went, when it
// is large enough: one display's pixels stay with the process from one area capture to the
// next. Fresh memory is not always cheap: in a virtual machine whose host takes back the memory
// its guest leaves free, writing a full-screen picture into memory freed two seconds before
// costs 60 ms of faults instead of 2.
QImage imageReprise(QSize taille, QImage::Format format);

}  // namespace quillax
