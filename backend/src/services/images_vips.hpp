#pragma once

// Shared by the image service's units only: the bridge to libvips.

#include <vips/vips8>

#include <memory>
#include <string>

#include "base/image.hpp"
#include "services/images.hpp"

namespace quillax::images::vips_pont {

void initialiser();

struct LibererGlib {
  void operator()(void* memoire) const { g_free(memoire); }
};
using MemoireGlib = std::unique_ptr<void, LibererGlib>;

// A view on the image's bytes: the result must not outlive the image.
vips::VImage emprunter(const Image& image);

// The pixels of a libvips image, computed and copied into our own type.
Image copier(const vips::VImage& vue);

// 8-bit sRGB (with its alpha when it has one), refused before decoding when too large.
vips::VImage normaliser(vips::VImage image);

// Encoded file bytes; suffixe names the format (".png", ".jpg", ".webp").
std::string encoder(const vips::VImage& image, const char* suffixe, vips::VOption* options);

// libvips keeps its messages in a buffer shared by the process: clear it once
// the failure has become ours.
template <typename Travail>
auto proteger(Travail travail) {
  initialiser();
  try {
    return travail();
  } catch (const vips::VError& e) {
    vips_error_clear();
    throw ErreurImage(e.what());
  }
}

// The same for decoding: a failure there means the bytes are not a readable
// image, which `phrase` tells the user.
template <typename Travail>
auto lire_image(Travail travail, const char* phrase) {
  initialiser();
  try {
    return travail();
  } catch (const vips::VError& e) {
    const std::string detail = std::string("libvips: ") + e.what();
    vips_error_clear();
    throw ImageIllisible(phrase, detail);
  }
}

}  // namespace quillax::images::vips_pont
