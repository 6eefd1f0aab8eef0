#pragma once

#include <QByteArray>
#include <QString>

#include "moteur/erreurs.hpp"

namespace quillax {

// Some Wayland desktops (GNOME) serve the clipboard only to a program with a window in
// focus, never to the engine: the application copies through its own window then.
inline const QString MESSAGE_COPIE_FENETRE =
    QStringLiteral("Le bureau ne copie que depuis la fenêtre de Quillax: copiez de nouveau, la fenêtre au premier plan.");

// The engine cannot reach the clipboard and none of the application's windows has the focus.
class CopieSansFenetre : public ApiException {
 public:
  CopieSansFenetre() : ApiException(MESSAGE_COPIE_FENETRE, 500) {}
};

// Puts the PNG on the clipboard through the application's own window; false when none of
// its windows has the focus, or the bytes are no picture.
bool copierParLaFenetre(const QByteArray& png);

}  // namespace quillax
