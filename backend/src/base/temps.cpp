/*
 * Formats instants in the machine's local time zone, throwing when the conversion fails.
 */
#include "base/temps.hpp"

#include <stdexcept>

namespace quillax {

std::string horodatage_local(std::time_t instant) {
  std::tm local{};
  if (!localtime_r(&instant, &local)) throw std::runtime_error("Heure locale illisible.");
  char tampon[40];
  const std::size_t n = std::strftime(tampon, sizeof tampon, "%Y-%m-%dT%H:%M:%S%z", &local);
  // strftime returns 0 when it fails, and the insertion below needs the offset's digits to be
  // present.
  if (n < 5) throw std::runtime_error("Heure locale illisible.");
  // strftime writes +HHMM; the stored form is +HH:MM.
  std::string texte(tampon, n);
  // The colon goes before the last two digits: +0100 becomes +01:00.
  texte.insert(texte.size() - 2, ":");
  return texte;
}

std::string maintenant_local() { return horodatage_local(std::time(nullptr)); }

}  // namespace quillax
