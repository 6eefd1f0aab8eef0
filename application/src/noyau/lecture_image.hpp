#pragma once

#include <QByteArray>
#include <QImage>

namespace quillax {

// Picture bytes decoded whatever their size up to the engine's own bound (about 179 million
// pixels): Qt's reader refuses any image above a fixed allocation limit, which a 4K screen
// or a scrolling capture passes. A null image when the bytes are no picture or too large.
QImage lireImage(const QByteArray& octets);

// The picture's size from its header alone; invalid when the bytes are no picture.
QSize tailleImage(const QByteArray& octets);

// As lireImage, but a picture without transparency comes at 3 bytes a pixel: a PNG is decoded
// straight into that format, so that a very tall page never exists at 4 bytes a pixel.
QImage lireImageOpaqueCompacte(const QByteArray& octets);

}  // namespace quillax
