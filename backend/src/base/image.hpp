#pragma once

#include <cstdint>
#include <vector>

namespace quillax {

// Pixels handed between the grabber, the adapters and the image service: rows
// top to bottom without padding, 3 bytes per pixel (RGB) or 4 (RGBA).
struct Image {
  int largeur = 0;
  int hauteur = 0;
  int canaux = 3;
  std::vector<std::uint8_t> octets;
};

}  // namespace quillax
