/*
 * Gives GoogleTest readable text for Qt values and annotations. It finds `PrintTo` by
 * argument-dependent lookup, so each overload must sit in the namespace of its type: global for
 * Qt, `quillax::annotations` for the last.
 */
#pragma once

// Readable Qt values in test failures.
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <ostream>

#include "annotations/annotation.hpp"

inline void PrintTo(const QString& texte, std::ostream* sortie) { *sortie << texte.toStdString(); }

inline void PrintTo(const QPointF& point, std::ostream* sortie) {
  *sortie << "(" << point.x() << ", " << point.y() << ")";
}

// Prints the four edges, not the size: x 10, y 20, width −5, height 30 shows as (10, 20, 5, 50).
inline void PrintTo(const QRectF& rect, std::ostream* sortie) {
  *sortie << "(" << rect.left() << ", " << rect.top() << ", " << rect.right() << ", "
          << rect.bottom() << ")";
}

inline void PrintTo(const QSize& taille, std::ostream* sortie) {
  *sortie << taille.width() << " × " << taille.height();
}

namespace quillax::annotations {

inline void PrintTo(const Annotation& annotation, std::ostream* sortie) {
  *sortie << annotation.toJson().dump();
}

}  // namespace quillax::annotations
