/*
 * Converts JSON values and text to numbers, giving nothing when the input has the wrong form.
 * Integers that do not fit 64 bits are refused rather than clamped, and fractions are cut toward
 * zero.
 */
#include "nombres.hpp"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <regex>

namespace quillax {

namespace {

// The range is checked before the cast, which is undefined for a double outside it; 2.9 gives 2
// and -2.9 gives -2.
std::optional<std::int64_t> tronquer(double valeur) {
  if (!std::isfinite(valeur)) return std::nullopt;
  const double entier = std::trunc(valeur);
  // 2^63 is exactly representable; anything at or beyond it does not fit.
  if (entier >= 9223372036854775808.0 || entier < -9223372036854775808.0) return std::nullopt;
  return static_cast<std::int64_t>(entier);
}

}  // namespace

std::string rogner(std::string_view texte) {
  constexpr std::string_view blancs = " \t\r\n\v\f";
  const auto debut = texte.find_first_not_of(blancs);
  if (debut == std::string_view::npos) return {};
  const auto fin = texte.find_last_not_of(blancs);
  return std::string(texte.substr(debut, fin - debut + 1));
}

std::optional<double> lire_decimal(std::string_view texte) {
  static const std::regex forme(R"([+-]?(\d+\.?\d*|\.\d+)([eE][+-]?\d+)?)");
  const std::string propre = rogner(texte);
  // The pattern keeps out forms strtod would accept, such as "inf" or "0x10". An exponent too
  // large, as in "1e999", still passes and yields infinity, which tronquer refuses.
  if (!std::regex_match(propre, forme)) return std::nullopt;
  return std::strtod(propre.c_str(), nullptr);
}

std::optional<std::int64_t> entier_tolere(const Json& valeur) {
  if (valeur.is_number_integer()) {
    // Above INT64_MAX the signed read would wrap to a negative number.
    if (valeur.is_number_unsigned() && valeur.get<std::uint64_t>() > INT64_MAX) return std::nullopt;
    return valeur.get<std::int64_t>();
  }
  if (valeur.is_number_float()) return tronquer(valeur.get<double>());
  if (valeur.is_string()) {
    // Plain whole numbers are read exactly, not through a double.
    static const std::regex entier(R"([+-]?\d+)");
    const std::string propre = rogner(valeur.get_ref<const std::string&>());
    if (std::regex_match(propre, entier)) {
      // strtoll sets errno only on failure, so an older ERANGE must be cleared first.
      errno = 0;
      const long long lu = std::strtoll(propre.c_str(), nullptr, 10);
      if (errno == ERANGE) return std::nullopt;
      return lu;
    }
    const auto nombre = lire_decimal(propre);
    if (nombre) return tronquer(*nombre);
  }
  return std::nullopt;
}

}  // namespace quillax
