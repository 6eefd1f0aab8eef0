/*
 * Reads typed members from a JSON object, with one policy for all: absent or null gives the
 * default, and a wrong kind throws an error naming the key. Points and rectangles are built from
 * the single-number reader and so follow the same policy for each coordinate.
 */
#include "annotations/lecture.hpp"

#include <limits>
#include <string>

namespace quillax::annotations {

namespace {

// The pointer leads into `objet` and is valid only while that object lives unchanged.
const Json* membre(const Json& objet, const char* cle) {
  const auto trouve = objet.find(cle);
  if (trouve == objet.end() || trouve->is_null()) return nullptr;
  return &*trouve;
}

[[noreturn]] void refuser(const char* cle, const char* attendu) {
  throw ErreurType(std::string("Annotation invalide : « ") + cle + " » doit être " + attendu);
}

}  // namespace

double lireReel(const Json& objet, const char* cle, double defaut) {
  const Json* valeur = membre(objet, cle);
  if (!valeur) return defaut;
  // Integers pass as well: 3 is read as 3.0.
  if (!valeur->is_number()) refuser(cle, "un nombre");
  return valeur->get<double>();
}

std::int64_t lireEntier(const Json& objet, const char* cle, std::int64_t defaut) {
  const Json* valeur = membre(objet, cle);
  if (!valeur) return defaut;
  // The parser keeps non-negative integers unsigned: beyond the signed range is no
  // 64-bit integer either.
  const bool tropGrand = valeur->is_number_unsigned() &&
                         valeur->get<std::uint64_t>() >
                             static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  // A real is refused even when whole, such as 3.0. Without the range test, 9223372036854775808
  // would wrap to a negative number.
  if (!valeur->is_number_integer() || tropGrand) refuser(cle, "un nombre entier");
  return valeur->get<std::int64_t>();
}

QString lireTexte(const Json& objet, const char* cle, const QString& defaut) {
  const Json* valeur = membre(objet, cle);
  if (!valeur) return defaut;
  if (!valeur->is_string()) refuser(cle, "un texte");
  return QString::fromStdString(valeur->get<std::string>());
}

QPointF lirePoint(const Json& objet, const char* x, const char* y) {
  return {lireReel(objet, x, 0), lireReel(objet, y, 0)};
}

QRectF lireRect(const Json& objet) {
  // Width and height are kept as written, negative ones included.
  return {lireReel(objet, "x", 0), lireReel(objet, "y", 0), lireReel(objet, "l", 0),
          lireReel(objet, "h", 0)};
}

}  // namespace quillax::annotations
