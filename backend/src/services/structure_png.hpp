#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

namespace quillax::images {

// Whether bytes are PNG at all: its eight-byte signature.
bool est_png(std::string_view octets);

// A PNG runs through whole chunks up to its IEND, each chunk's checksum right.
// The image library lets a truncated stream pass for a whole one, so damage is
// caught on the structure before decoding.
bool png_intact(std::string_view octets);

// The same for a stored file, on the chunks' framing only (no checksums): what a
// full disk or an interrupted write leaves is a file cut short. Files that are not
// PNG are left to the decoder.
bool fichier_png_complet(const std::filesystem::path& chemin);

}  // namespace quillax::images
