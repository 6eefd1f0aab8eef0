#pragma once

#include <QByteArray>
#include <QImage>

namespace quillax {

// Picture bytes decoded whatever their size up to the engine's own bound (about 179 million
// pixels): Qt's reader refuses any image above a fixed allocation limit, which a 4K screen
// or a scrolling capture passes. A null image when the bytes are no picture or too large.
QImage lireImage(const QByteArray& octets);

}  // namespace quillax
