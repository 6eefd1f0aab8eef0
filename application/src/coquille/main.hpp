#pragma once

#include <QApplication>

namespace quillax {

class AppQuillax;

// The toolkit's application, with the last-resort guard: an error that escapes an event's
// handling is logged and the application goes on.
class ApplicationQuillax : public QApplication {
 public:
  ApplicationQuillax(int& argc, char** argv);
  bool notify(QObject* destinataire, QEvent* evenement) override;
};

// Logs what nobody else catches: failed tasks nobody awaited ("erreur non rattrapée: ") and
// the toolkit's own errors ("erreur Qt: "), which still reach the console as usual.
void installerGardes();

// The main window prepared, shown and focused; the start logged.
AppQuillax* ouvrirFenetre();

// The application's entry, run once by the host executable.
int lancer(int argc, char** argv);

}  // namespace quillax
