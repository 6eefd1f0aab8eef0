#pragma once

#include <QCoreApplication>

namespace quillax {

// The toolkit's own texts in French, as the rest of the interface, whatever the system's
// language: file dialogs, text field menus, standard buttons. False, and a log line, when
// the translation file is missing; the toolkit's English then shows.
bool installerTraductionsQt(QCoreApplication& application);

}  // namespace quillax
