/*
 * Reads numbers from user text and JSON under one strict grammar. Text is trimmed, checked by the
 * hand-written scanners, and only then handed to the C conversion functions, which alone would
 * accept more forms. entier_tolere tries the exact integer path first and goes through a double
 * only for fractions and exponents; _entier puts a default in place of any refusal.
 */
#include "base/nombres.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>

namespace quillax {

namespace {

// The range is checked before the cast because converting a double that does not fit is undefined
// behaviour in C++.
std::optional<std::int64_t> tronquer(double valeur) {
  if (!std::isfinite(valeur)) return std::nullopt;
  const double entier = std::trunc(valeur);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (entier >= 9223372036854775808.0 || entier < -9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(entier);
}

// Scanners instead of regular expressions: those recurse once per character,
// and a text of a few tens of thousands of digits would overflow the stack.
std::size_t chiffres(std::string_view texte, std::size_t debut) {
  std::size_t i = debut;
  while (i < texte.size() && texte[i] >= '0' && texte[i] <= '9') ++i;
  return i - debut;
}

std::size_t signe(std::string_view texte, std::size_t debut) {
  return debut < texte.size() && (texte[debut] == '+' || texte[debut] == '-') ? 1 : 0;
}

// [+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?
bool est_decimal(std::string_view texte) {
  std::size_t i = signe(texte, 0);
  const std::size_t entiers = chiffres(texte, i);
  i += entiers;
  std::size_t decimales = 0;
  // Digits may be missing on one side of the point, so "5." and ".5" both pass; the test below
  // refuses a lone ".".
  if (i < texte.size() && texte[i] == '.') {
    decimales = chiffres(texte, i + 1);
    i += 1 + decimales;
  }
  if (entiers == 0 && decimales == 0) return false;
  if (i < texte.size() && (texte[i] == 'e' || texte[i] == 'E')) {
    i += 1 + signe(texte, i + 1);
    const std::size_t exposant = chiffres(texte, i);
    // An exponent mark needs digits after it: "1e" and "1e+" are refused.
    if (exposant == 0) return false;
    i += exposant;
  }
  return i == texte.size();
}

}  // namespace

bool est_entier(std::string_view texte) {
  const std::size_t debut = signe(texte, 0);
  const std::size_t n = chiffres(texte, debut);
  return n > 0 && debut + n == texte.size();
}

std::string rogner(std::string_view texte) {
  constexpr std::string_view blancs = " \t\r\n\v\f";
  const auto debut = texte.find_first_not_of(blancs);
  if (debut == std::string_view::npos) return {};
  const auto fin = texte.find_last_not_of(blancs);
  return std::string(texte.substr(debut, fin - debut + 1));
}

// The check comes first because strtod reads a valid prefix and also takes "0x10", "inf" and
// "nan". A huge exponent such as "1e999" passes the check and gives infinity, which tronquer
// refuses later.
std::optional<double> lire_decimal(std::string_view texte) {
  const std::string propre = rogner(texte);
  if (!est_decimal(propre)) return std::nullopt;
  return std::strtod(propre.c_str(), nullptr);
}

std::optional<std::int64_t> entier_tolere(const Json& valeur) {
  if (valeur.is_number_integer()) {
    // An unsigned value above INT64_MAX would turn negative in the conversion below.
    if (valeur.is_number_unsigned() && valeur.get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    return valeur.get<std::int64_t>();
  }
  if (valeur.is_number_float()) return tronquer(valeur.get<double>());
  if (valeur.is_string()) {
    // Plain whole numbers are read exactly, not through a double.
    const std::string propre = rogner(valeur.get_ref<const std::string&>());
    if (est_entier(propre)) {
      // strtoll sets errno on overflow but does not clear it on success, so an older ERANGE would
      // be taken for this call's.
      errno = 0;
      const long long lu = std::strtoll(propre.c_str(), nullptr, 10);
      if (errno == ERANGE) return std::nullopt;
      return lu;
    }
    // "1e2" gives 100 and "-2.7" gives -2.
    const auto nombre = lire_decimal(propre);
    if (nombre) return tronquer(*nombre);
  }
  return std::nullopt;
}

std::int64_t _entier(const Json& valeur, std::int64_t defaut) { return entier_tolere(valeur).value_or(defaut); }

}  // namespace quillax
