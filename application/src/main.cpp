/*
 * Runs the application from launch to exit and sends failures to the journal. `lancer` installs
 * the guards, ends with 0 if another instance answers, else opens the window and enters the event
 * loop. An exception thrown while an event is handled stops in `notify`; one thrown during
 * start-up reaches the catch in `lancer`, which returns 1.
 */
#include "main.hpp"

#include "api.hpp"
#include "app_quillax.hpp"
#include "backend.hpp"
#include "diagnostic.hpp"
#include "instance_unique.hpp"
#include "journal.hpp"
#include "version.hpp"

namespace quillax {

namespace {

QtMessageHandler gestionnaireQt = nullptr;

void journaliserQt(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
  if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) journal(QStringLiteral("erreur Qt: ") + message);
  // Debug and info messages skip the journal but still reach the handler installed before this
  // one.
  if (gestionnaireQt) gestionnaireQt(type, contexte, message);
}

void journaliserEchec(std::exception_ptr echec) {
  journal(QStringLiteral("erreur non rattrapée: ") + texteErreur(echec));
}

}  // namespace

ApplicationQuillax::ApplicationQuillax(int& argc, char** argv) : QApplication(argc, argv) {
  setApplicationName(QStringLiteral("Quillax"));
  setApplicationVersion(VERSION_APPLICATION);
  // The window hides instead of closing; the application lives on without it.
  setQuitOnLastWindowClosed(false);
}

bool ApplicationQuillax::notify(QObject* destinataire, QEvent* evenement) {
  try {
    return QApplication::notify(destinataire, evenement);
  } catch (...) {
    journaliserEchec(std::current_exception());
    // The event counts as unhandled and the loop goes on, since the exception stops here.
    return false;
  }
}

void installerGardes() {
  definirGestionnaireEchecs(journaliserEchec);
  gestionnaireQt = qInstallMessageHandler(journaliserQt);
}

AppQuillax* ouvrirFenetre() {
  auto* fenetre = new AppQuillax;
  preparerFenetre(*fenetre);
  montrer(*fenetre);
  journal(QStringLiteral("démarrage de l'application"));
  return fenetre;
}

int lancer(int argc, char** argv) {
  ApplicationQuillax application(argc, argv);
  installerGardes();
  try {
    InstanceUnique instance(nomInstance());
    if (!instance.devenirPremiere()) return 0;
    AppQuillax* fenetre = ouvrirFenetre();
    // With `fenetre` as context, the connection ends with the window, so the lambda never runs on
    // a deleted one.
    QObject::connect(&instance, &InstanceUnique::reveil, fenetre, [fenetre] { montrer(*fenetre); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { backend().arreter(); });
    return application.exec();
  } catch (...) {
    journaliserEchec(std::current_exception());
    return 1;
  }
}

}  // namespace quillax
