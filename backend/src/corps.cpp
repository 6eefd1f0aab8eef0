/*
 * Turns a raw request body into a JSON object, with one falsiness test serving both the body and
 * outside callers.
 */
#include "corps.hpp"

#include <stdexcept>

namespace quillax {

namespace {

bool faux(const Json& v) {
  if (v.is_null()) return true;
  if (v.is_boolean()) return !v.get<bool>();
  if (v.is_number()) return v.get<double>() == 0.0;
  if (v.is_string()) return v.get_ref<const std::string&>().empty();
  return v.empty();
}

}  // namespace

bool vrai(const Json& valeur) { return !faux(valeur); }

Json lire_corps(std::string_view brut) {
  Json valeur = Json::parse(brut, nullptr, false);
  // A discarded value is not falsy, so without its own test malformed text would reach the throw
  // below.
  if (valeur.is_discarded() || faux(valeur)) return Json::object();
  if (!valeur.is_object()) throw std::invalid_argument("Le corps de la requête doit être un objet JSON.");
  return valeur;
}

}  // namespace quillax
