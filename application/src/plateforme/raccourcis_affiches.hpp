#pragma once

#include <QString>

namespace quillax {

// The desktops whose global shortcuts differ: which keys the application binds, or none.
enum class Bureau { MacOS, Windows, X11, Wayland };

// The desktop this process runs on (on Linux, from the Qt platform in use).
Bureau bureauCourant();

// What the screens tell the user about the three global captures, so that the texts name
// the keys actually bound on this desktop. Under Wayland no program may grab keys: the texts
// name the keys the desktop's portal gave all three shortcuts, or else the command-line
// actions to bind in the desktop's own keyboard settings.
struct RaccourcisAffiches {
  QString zone;
  QString plein;
  QString fenetre;
  QString texte;  // the text of an area to the clipboard
  QString defilement;
  // The two lines of the empty gallery that follow "Capturez une zone, un écran ou une
  // fenêtre depuis la barre ci-dessus,".
  QString phraseGalerie;
};

RaccourcisAffiches raccourcisAffiches(Bureau bureau);

// An application shortcut with the command key as this desktop names it: "Cmd+Z" and
// "Maj+Cmd+Z" on macOS, "Ctrl+Z" and "Ctrl+Maj+Z" elsewhere.
QString raccourciCommande(Bureau bureau, const QString& touche, bool majuscule = false);
// The command key's name alone: "Cmd" on macOS, "Ctrl" elsewhere.
QString nomCommande(Bureau bureau);

// Whether Ctrl+Y redoes, as it does on Windows and Linux desktops.
bool retablirParCtrlY(Bureau bureau);

// The system's own command that installs Tesseract with its language data.
QString commandeInstallationTesseract(Bureau bureau);

}  // namespace quillax
