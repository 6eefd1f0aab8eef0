#include "coquille/main.hpp"

#include "bureau/actions.hpp"
#include "bureau/instance_unique.hpp"
#include "bureau/repartiteur.hpp"
#include "coquille/app_quillax.hpp"
#include "coquille/autotest.hpp"
#include "coquille/composition.hpp"
#include "coquille/traductions.hpp"
#include "memoire.hpp"
#include "moteur/api.hpp"
#include "moteur/diagnostic.hpp"
#include "moteur/superviseur.hpp"
#include "noyau/journal.hpp"
#include "noyau/version.hpp"

#include <cstdio>

namespace quillax {

namespace {

QtMessageHandler gestionnaireQt = nullptr;

void journaliserQt(QtMsgType type, const QMessageLogContext& contexte, const QString& message) {
  if (type == QtWarningMsg || type == QtCriticalMsg || type == QtFatalMsg) journal(QStringLiteral("erreur Qt: ") + message);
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
  installerTraductionsQt(*this);
}

bool ApplicationQuillax::notify(QObject* destinataire, QEvent* evenement) {
  try {
    return QApplication::notify(destinataire, evenement);
  } catch (...) {
    journaliserEchec(std::current_exception());
    return false;
  }
}

void installerGardes() {
  definirGestionnaireEchecs(journaliserEchec);
  gestionnaireQt = qInstallMessageHandler(journaliserQt);
}

AppQuillax* ouvrirFenetre() {
  const std::optional<QString> mode = autotest();
  OptionsBureau options = optionsBureauSysteme();
  // A self-test runs unattended: no permission question may stop it.
  if (mode) options.autorisation = Autorisation::supposer;
  auto* fenetre = new AppQuillax(contexteApplication(), std::move(options));
  if (mode) {
    auto* pilote = new PiloteAutotest(*mode, contexteApplication(), fenetre);
    pilote->suivre(*fenetre->ecranDemarrage());
    pilote->suivre(*fenetre->navigateur());
  }
  preparerFenetre(*fenetre);
  montrer(*fenetre);
  journal(QStringLiteral("démarrage de l'application"));
  return fenetre;
}

namespace {

QStringList argumentsDe(int argc, char** argv) {
  QStringList arguments;
  for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
  return arguments;
}

void ecrire(std::FILE* flux, const QString& texte) {
  std::fputs(texte.toLocal8Bit().constData(), flux);
  std::fflush(flux);
}

// The status of a launch that another instance took or refused.
int finDeLancement(const Lancement& lancement) {
  if (lancement.avis) ecrire(stderr, QStringLiteral("quillax: ") + *lancement.avis + '\n');
  if (!lancement.refus) return 0;
  ecrire(stderr, QStringLiteral("quillax: action non exécutée: ") + *lancement.refus + '\n');
  return STATUT_ACTION_REFUSEE;
}

}  // namespace

int lancer(int argc, char** argv) {
  // Read before the toolkit starts: the help and a bad line need no display.
  const LigneCommande ligne = lireLigneCommande(argumentsDe(argc, argv));
  if (ligne.genre == LigneCommande::Genre::aide) {
    ecrire(stdout, texteAide());
    return 0;
  }
  if (ligne.genre == LigneCommande::Genre::erreur) {
    ecrire(stderr, QStringLiteral("quillax: ") + ligne.message + QStringLiteral("\nquillax --help liste les actions.\n"));
    return STATUT_LIGNE_INVALIDE;
  }
  // A running instance takes the action before anything else starts: passing one word on
  // needs no toolkit, no display and no window.
  if (const std::optional<Lancement> autre = transmettre(nomInstance(), ligne.cle)) return finDeLancement(*autre);
  // Pictures of several megabytes come and go with every capture.
  rendre_grands_blocs();
  ApplicationQuillax application(argc, argv);
  installerGardes();
  try {
    InstanceUnique instance(nomInstance());
    const Lancement lancement = instance.devenirPremiere(ligne.cle);
    if (!lancement.premiere) return finDeLancement(lancement);
    AppQuillax* fenetre = ouvrirFenetre();
    QObject::connect(&instance, &InstanceUnique::reveil, fenetre, [fenetre] { montrer(*fenetre); });
    instance.definirJuge([fenetre](const QString& cle) { return fenetre->repartiteur().refus(lireCle(cle)); });
    instance.definirAvis([](const QString& cle) { return avisAction(contexteApplication().api, lireCle(cle)); });
    // An action handed over while the engine still starts waits for it, as one given at launch.
    QObject::connect(&instance, &InstanceUnique::action, fenetre,
                     [fenetre](const QString& cle) { fenetre->executerApresDemarrage(lireCle(cle)); });
    // The window goes first, then the application ends.
    QObject::connect(fenetre, &AppQuillax::fin, fenetre, &QObject::deleteLater);
    QObject::connect(fenetre, &QObject::destroyed, &application, &QCoreApplication::quit);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, [] { backend().arreter(); });
    if (ligne.genre == LigneCommande::Genre::action) fenetre->executerApresDemarrage(lireCle(ligne.cle));
    return application.exec();
  } catch (...) {
    journaliserEchec(std::current_exception());
    return 1;
  }
}

}  // namespace quillax
