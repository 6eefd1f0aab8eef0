#pragma once

#include <QString>

#include "noyau/tache.hpp"

namespace quillax {

inline const QString ADRESSE_REGLAGES_ECRAN =
    QStringLiteral("x-apple.systempreferences:com.apple.preference.security?Privacy_ScreenCapture");

// The system's opener for addresses: "open" on macOS, "xdg-open" on Linux.
QString ouvreurAdresses();

// Opens the system's Screen Recording settings and waits for the opener to end; its output
// and exit status are ignored. Fails only when the opener cannot be started.
Tache<void> ouvrirReglagesEcranSysteme();

}  // namespace quillax
