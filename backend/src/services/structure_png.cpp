/*
 * Tells whether PNG data is whole by walking its chunks, without decoding a pixel. Both walks
 * start after the eight-byte signature, read a chunk's length, refuse one that does not fit in
 * what is left, and succeed on reaching IEND. The walk in memory also verifies checksums, while
 * the walk on a file reads chunk headers and seeks past the data.
 */
#include "services/structure_png.hpp"

#include <zlib.h>

#include <array>
#include <cstring>
#include <fstream>

namespace quillax::images {
namespace {

constexpr std::array<unsigned char, 8> SIGNATURE{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr std::uint64_t ENTETE_BLOC = 8;  // length and type
constexpr std::uint64_t SOMME_BLOC = 4;

std::uint32_t gros_boutiste(const unsigned char* p) {
  return (std::uint32_t{p[0]} << 24) | (std::uint32_t{p[1]} << 16) | (std::uint32_t{p[2]} << 8) | p[3];
}

}  // namespace

bool est_png(std::string_view octets) {
  return octets.size() >= SIGNATURE.size() && std::memcmp(octets.data(), SIGNATURE.data(), SIGNATURE.size()) == 0;
}

// Needs at least eight bytes, as est_png establishes: with fewer, the unsigned taille - pos would
// wrap around.
bool png_intact(std::string_view octets) {
  const auto* p = reinterpret_cast<const unsigned char*>(octets.data());
  const std::uint64_t taille = octets.size();
  std::uint64_t pos = SIGNATURE.size();
  while (taille - pos >= ENTETE_BLOC + SOMME_BLOC) {
    const std::uint64_t longueur = gros_boutiste(p + pos);
    // Compared by subtraction, which cannot go below zero here because the loop condition left
    // room for the twelve framing bytes.
    if (longueur > taille - pos - ENTETE_BLOC - SOMME_BLOC) return false;
    const unsigned char* type = p + pos + 4;
    // The checksum covers the type and the data but not the length, hence 4 + longueur bytes from
    // type.
    const auto somme = crc32(crc32(0L, Z_NULL, 0), type, static_cast<uInt>(4 + longueur));
    if (somme != gros_boutiste(type + 4 + longueur)) return false;
    if (std::memcmp(type, "IEND", 4) == 0) return true;
    // A first chunk of 13 data bytes moves pos from 8 to 8 + 8 + 13 + 4 = 33.
    pos += ENTETE_BLOC + longueur + SOMME_BLOC;
  }
  return false;
}

bool fichier_png_complet(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  std::array<char, SIGNATURE.size()> signature{};
  // A file that cannot be opened or holds fewer than eight bytes also answers true.
  if (!flux.read(signature.data(), signature.size()) || !est_png({signature.data(), signature.size()})) return true;
  std::error_code erreur;
  const std::uint64_t taille = std::filesystem::file_size(chemin, erreur);
  if (erreur) return true;
  std::uint64_t pos = SIGNATURE.size();
  std::array<unsigned char, ENTETE_BLOC> entete{};
  while (taille - pos >= ENTETE_BLOC + SOMME_BLOC) {
    flux.seekg(static_cast<std::streamoff>(pos));
    if (!flux.read(reinterpret_cast<char*>(entete.data()), entete.size())) return false;
    const std::uint64_t longueur = gros_boutiste(entete.data());
    if (longueur > taille - pos - ENTETE_BLOC - SOMME_BLOC) return false;
    if (std::memcmp(entete.data() + 4, "IEND", 4) == 0) return true;
    pos += ENTETE_BLOC + longueur + SOMME_BLOC;
  }
  return false;
}

}  // namespace quillax::images
