#pragma once

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace quillax::test {

struct Teinte {
  std::uint8_t encre;  // grey level of the glyphs
  std::uint8_t fond;   // grey level of the background
};
inline constexpr Teinte SOMBRE_SUR_CLAIR{0x20, 0xff};
inline constexpr Teinte CLAIR_SUR_SOMBRE{0xe8, 0x1e};
// A contrast of 4.5:1, the least that reading guidelines accept for body text.
inline constexpr Teinte GRIS_SUR_GRIS{84, 200};

// One picture of the recognition set: a line of text as a screen shows it.
struct CasOcr {
  std::string nom;
  std::string texte;  // the words to read, separated by single blanks
  int taille = 14;    // pixel size of the font
  std::string style;  // "", "Bold" or "Italic"
  Teinte teinte = SOMBRE_SUR_CLAIR;
  int largeur = 0;  // the picture's size; 0: the text with a margin
  int hauteur = 0;
};

// Test names and failures show the case's name.
void PrintTo(const CasOcr& cas, std::ostream* flux);

// The fixed set: each size of 9, 11, 14, 20, 32 and 48 px in regular, bold
// and italic, dark on light, light on dark and grey on grey; then a large
// italic greeting in a small window.
std::vector<CasOcr> jeu_ocr();

// PNG bytes of the case, rendered with the DejaVu Sans face.
std::string png_cas(const CasOcr& cas);

// The words of a text, split on blanks.
std::vector<std::string> mots(const std::string& texte);

}  // namespace quillax::test
