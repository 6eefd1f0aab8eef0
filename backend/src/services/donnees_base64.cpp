/*
 * Turns Base64 text, bare or inside a data address, into bytes or an image.
 */
#include "services/donnees_base64.hpp"

#include <optional>
#include <utility>

#include "base/base64.hpp"
#include "base/erreurs.hpp"
#include "base/nombres.hpp"
#include "services/images.hpp"

namespace quillax {

namespace {

// What follows "data:image/<letters or +>;base64," when the text starts so.
std::string_view sans_prefixe_data(std::string_view texte) {
  constexpr std::string_view debut = "data:image/", fin = ";base64,";
  if (!texte.starts_with(debut)) return texte;
  std::size_t i = debut.size();
  while (i < texte.size() && ((texte[i] >= 'a' && texte[i] <= 'z') || texte[i] == '+')) ++i;
  // An empty type or a missing ";base64," leaves the text whole, and strict decoding then refuses
  // it: "data:image/png,AAAA" fails on its colon.
  if (i == debut.size() || texte.substr(i, fin.size()) != fin) return texte;
  // "data:image/svg+xml;base64,AAAA" leaves "AAAA".
  return texte.substr(i + fin.size());
}

}  // namespace

std::string _octets_base64(std::string_view donnee) {
  // sans_prefixe_data returns a view into this string, so it must outlive the decoding.
  const std::string texte = rogner(donnee);
  auto octets = decoder_base64_strict(sans_prefixe_data(texte));
  if (!octets) throw ErreurHttp(400, "Image base64 invalide.");
  return std::move(*octets);
}

Image _decoder_png_base64(std::string_view donnee) { return images::decoder(_octets_base64(donnee)); }

}  // namespace quillax
