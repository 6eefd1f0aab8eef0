#pragma once

#include <string>

#include "base/image.hpp"

namespace quillax::images {

// A PNG of the image made as fast as the machine allows: rows unfiltered, zlib's fastest level,
// bands of rows compressed side by side on every core, into a single zlib stream. For files
// read once and thrown away (the area selector's picture); about its size at level 1.
std::string encoder_png_rapide(const Image& image);

}  // namespace quillax::images
