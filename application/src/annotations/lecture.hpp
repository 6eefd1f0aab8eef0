#pragma once

#include <QPointF>
#include <QRectF>
#include <QString>
#include <cstdint>
#include <stdexcept>

#include "annotations/annotation.hpp"

namespace quillax::annotations {

// A member of the wrong kind in an annotation object; the editor shows its text as its
// load error.
class ErreurType : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Members of a decoded object: absent or null gives the default, any other kind than the
// one asked for raises ErreurType.
double lireReel(const Json& objet, const char* cle, double defaut);
std::int64_t lireEntier(const Json& objet, const char* cle, std::int64_t defaut);
QString lireTexte(const Json& objet, const char* cle, const QString& defaut);

// Coordinates default to 0.
QPointF lirePoint(const Json& objet, const char* x, const char* y);
// `x`, `y`, `l`, `h`: left, top, width and height.
QRectF lireRect(const Json& objet);

}  // namespace quillax::annotations
