/*
 * Copies well-formed sequences through and substitutes the rest, judging each by its lead byte and
 * continuation bytes.
 */
#include "base/utf8.hpp"

namespace quillax {

std::string texte_utf8(std::string_view octets) {
  std::string propre;
  for (std::size_t i = 0; i < octets.size();) {
    const auto c = static_cast<unsigned char>(octets[i]);
    const int longueur = c < 0x80 ? 1 : (c >> 5) == 6 ? 2 : (c >> 4) == 14 ? 3 : (c >> 3) == 30 ? 4 : 0;
    bool valide = longueur > 0 && i + longueur <= octets.size();
    for (int k = 1; valide && k < longueur; ++k) valide = (static_cast<unsigned char>(octets[i + k]) >> 6) == 2;
    if (valide) {
      propre.append(octets.substr(i, static_cast<std::size_t>(longueur)));
      i += static_cast<std::size_t>(longueur);
    } else {
      propre += "\xEF\xBF\xBD";
      // Only one byte is skipped, so a valid character right after a broken sequence is still
      // read.
      ++i;
    }
  }
  return propre;
}

}  // namespace quillax
