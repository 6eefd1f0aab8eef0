#pragma once

namespace quillax {

class ControleFenetre;

// The application's answers to the questions macOS asks of an application (its delegate in
// macos/Runner asks these and only does what they say).

// The application lives on in its tray icon when its window is closed or hidden.
inline constexpr bool QUITTER_APRES_DERNIERE_FENETRE = false;
inline constexpr bool ETAT_RESTAURABLE_SECURISE = true;
// Written to the system log when the system asks whether to terminate.
inline constexpr const char* LIGNE_DEMANDE_FIN = "Quillax: applicationShouldTerminate";

// The user reopens the application (Dock icon, opened again): with no window visible, the
// main window comes back in front and focused. The reopen is always handled.
bool rouvrir(ControleFenetre& fenetre, bool fenetresVisibles);

}  // namespace quillax
