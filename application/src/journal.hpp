#pragma once

#include <QString>
#include <optional>

namespace quillax {

inline constexpr qint64 TAILLE_MAX_JOURNAL = 262144;

// Appends one time-stamped line to "app.log" in the data folder. Never fails: when the
// folder is missing or the disk refuses, the entry is lost.
void journal(const QString& texte) noexcept;

// The self-test mode: QUILLAX_AUTOTEST when it and QUILLAX_DONNEES are both set and not empty.
std::optional<QString> autotest();

}  // namespace quillax
