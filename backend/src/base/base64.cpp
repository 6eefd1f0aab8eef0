/*
 * Converts between raw bytes and Base64 text in both directions. The decoder looks each character
 * up in a reverse table built from ALPHABET at compile time, and the encoder indexes ALPHABET
 * directly, so one constant drives both.
 */
#include "base/base64.hpp"

#include <array>
#include <cstdint>

namespace quillax {

namespace {

constexpr std::string_view ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// Entries left at -1 mark bytes outside the alphabet, "=" included, so a misplaced "=" is refused
// by the same lookup as a blank.
constexpr std::array<int8_t, 256> table_inverse() {
  std::array<int8_t, 256> table{};
  for (auto& v : table) v = -1;
  for (std::size_t i = 0; i < ALPHABET.size(); ++i) table[static_cast<unsigned char>(ALPHABET[i])] = static_cast<int8_t>(i);
  return table;
}

constexpr auto INVERSE = table_inverse();

}  // namespace

std::optional<std::string> decoder_base64_strict(std::string_view texte) {
  if (texte.size() % 4 != 0) return std::nullopt;
  // At most two "=" are stripped; a third stays in the body and makes the decoding fail.
  std::size_t egaux = 0;
  while (egaux < 2 && egaux < texte.size() && texte[texte.size() - 1 - egaux] == '=') ++egaux;
  const std::string_view corps = texte.substr(0, texte.size() - egaux);

  std::string octets;
  octets.reserve(corps.size() * 3 / 4);
  std::uint32_t accumulateur = 0;
  int bits = 0;
  for (char c : corps) {
    const int valeur = INVERSE[static_cast<unsigned char>(c)];
    if (valeur < 0) return std::nullopt;
    // Bits already written drift out at the top of the unsigned value; only the low `bits` bits
    // still count.
    accumulateur = (accumulateur << 6) | static_cast<std::uint32_t>(valeur);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      octets.push_back(static_cast<char>((accumulateur >> bits) & 0xff));
    }
  }
  return octets;
}

std::string encoder_base64(std::string_view octets) {
  std::string texte;
  texte.reserve((octets.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 2 < octets.size(); i += 3) {
    const std::uint32_t bloc = (static_cast<unsigned char>(octets[i]) << 16) |
                               (static_cast<unsigned char>(octets[i + 1]) << 8) | static_cast<unsigned char>(octets[i + 2]);
    for (int decalage : {18, 12, 6, 0}) texte.push_back(ALPHABET[(bloc >> decalage) & 63]);
  }
  // One byte left gives two characters and "==", two give three and "=": "M" becomes "TQ==", "Ma"
  // becomes "TWE=".
  if (const std::size_t reste = octets.size() - i) {
    std::uint32_t bloc = static_cast<unsigned char>(octets[i]) << 16;
    if (reste == 2) bloc |= static_cast<unsigned char>(octets[i + 1]) << 8;
    texte.push_back(ALPHABET[(bloc >> 18) & 63]);
    texte.push_back(ALPHABET[(bloc >> 12) & 63]);
    texte.push_back(reste == 2 ? ALPHABET[(bloc >> 6) & 63] : '=');
    texte.push_back('=');
  }
  return texte;
}

}  // namespace quillax
