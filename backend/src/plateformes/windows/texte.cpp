/*
 * Converts text in two calls: the first measures, the second fills a string of exactly that size.
 */
#include "plateformes/windows/texte.hpp"

#include <windows.h>

namespace quillax::windows {

std::string utf8(std::wstring_view texte) {
  // Windows treats a length of 0 as an error, so empty text is answered first.
  if (texte.empty()) return {};
  const int longueur = static_cast<int>(texte.size());
  // The length is explicit, so no final null is needed or counted: "é" is 1 unit in, 2 bytes out.
  const int taille = WideCharToMultiByte(CP_UTF8, 0, texte.data(), longueur, nullptr, 0, nullptr, nullptr);
  std::string resultat(static_cast<std::size_t>(taille), '\0');
  WideCharToMultiByte(CP_UTF8, 0, texte.data(), longueur, resultat.data(), taille, nullptr, nullptr);
  return resultat;
}

std::wstring utf16(std::string_view texte) {
  if (texte.empty()) return {};
  const int longueur = static_cast<int>(texte.size());
  const int taille = MultiByteToWideChar(CP_UTF8, 0, texte.data(), longueur, nullptr, 0);
  std::wstring resultat(static_cast<std::size_t>(taille), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, texte.data(), longueur, resultat.data(), taille);
  return resultat;
}

}  // namespace quillax::windows
