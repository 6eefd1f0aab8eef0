/*
 * Reads JSON from request text without parse exceptions: a linear scan checks the nesting first,
 * and only text that passes it reaches the parser.
 */
#include "http/corps.hpp"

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

// Brackets inside strings do not count, and a backslash shields the next character, so an escaped
// quote does not end the string.
bool trop_profond(std::string_view brut) {
  std::size_t profondeur = 0;
  bool chaine = false;
  bool echappe = false;
  for (const char c : brut) {
    if (chaine) {
      if (echappe)
        echappe = false;
      else if (c == '\\')
        echappe = true;
      else if (c == '"')
        chaine = false;
    } else if (c == '"') {
      chaine = true;
    } else if (c == '{' || c == '[') {
      // 64 open levels pass; the 65th ends the scan.
      if (++profondeur > PROFONDEUR_MAX_JSON) return true;
    } else if ((c == '}' || c == ']') && profondeur > 0) {
      // A stray closer at depth 0 is skipped, since the unsigned counter would wrap; the parser
      // rejects such text later.
      --profondeur;
    }
  }
  return false;
}

}  // namespace

Json analyser_json(std::string_view brut) {
  if (trop_profond(brut)) return Json(Json::value_t::discarded);
  return Json::parse(brut, nullptr, false);
}

bool vrai(const Json& valeur) { return !faux(valeur); }

Json lire_corps(std::string_view brut) {
  Json valeur = analyser_json(brut);
  if (valeur.is_discarded() || faux(valeur)) return Json::object();
  if (!valeur.is_object()) throw std::invalid_argument("Le corps de la requête doit être un objet JSON.");
  return valeur;
}

}  // namespace quillax
