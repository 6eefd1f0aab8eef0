#pragma once

#include <QString>

namespace quillax {

inline constexpr qint64 TAILLE_MAX_JOURNAL = 262144;

// Appends one time-stamped line to "app.log" in the data folder. Never fails: when the
// folder is missing or the disk refuses, the entry is lost.
void journal(const QString& texte) noexcept;

}  // namespace quillax
