#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/image.hpp"
#include "base/json.hpp"

namespace quillax::ocr {

inline constexpr std::string_view MESSAGE_INSTALLATION =
    "Tesseract n'est pas installé. macOS: brew install tesseract tesseract-lang. "
    "Debian/Ubuntu: apt install tesseract-ocr tesseract-ocr-fra. "
    "Windows: https://github.com/UB-Mannheim/tesseract/wiki";
inline constexpr std::string_view LANGUES_DEFAUT = "fra+eng";
// A recognition stops there, whatever the image.
inline constexpr std::chrono::milliseconds DELAI_OCR{60'000};
inline constexpr std::string_view MESSAGE_DELAI = "OCR trop longue (délai dépassé).";

// The shared library loaded at run time; the environment variable names
// another one (tests point it at a missing file).
inline constexpr const char* BIBLIOTHEQUE = "libtesseract.so.5";
inline constexpr const char* VARIABLE_BIBLIOTHEQUE = "QUILLAX_TESSERACT";

struct Resultat {
  bool disponible = true;
  std::string texte;
  std::string message;
  // Names the languages of the list that are not installed; empty when all are.
  std::string avertissement{};
};

// The member avertissement is there only when some language is missing.
Json en_json(const Resultat& resultat);

// Language names joined by "+": letters, digits, "_" and "-", each with an
// optional "script/" prefix. Nothing else reaches Tesseract, which would take
// "../x" or an absolute path for a file outside its data folder.
bool langues_acceptables(std::string_view liste);

// Text of the image file with Tesseract's language list ("fra+eng" when
// empty), block by block, each block's lines top to bottom. Throws only when
// the image cannot be read; each call has Tesseract instances of its own, so
// calls may run on several threads at once.
Resultat extraire_texte(const std::filesystem::path& chemin, const std::string& langues = std::string(LANGUES_DEFAUT),
                        std::chrono::milliseconds delai = DELAI_OCR);

// The same on pixels already loaded (a part of a capture).
Resultat extraire_texte(const Image& image, const std::string& langues = std::string(LANGUES_DEFAUT),
                        std::chrono::milliseconds delai = DELAI_OCR);

}  // namespace quillax::ocr
