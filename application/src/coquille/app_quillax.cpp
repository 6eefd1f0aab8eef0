/*
 * Builds the main window around the page stack and ties the tray, the global shortcuts, the theme
 * and the end of the application to it. Tray choices and shortcuts both go through repartiteur_,
 * which calls back into the window for the settings screen and for quitting. fermetureEmpechee_
 * decides what a close event means, and _arreterBureau clears it so that the close that follows
 * goes through. The coroutines check a QPointer after waiting, before they touch the window again,
 * since it may be gone by then.
 */
#include "coquille/app_quillax.hpp"

#include <QCloseEvent>
#include <QCursor>
#include <QEventLoop>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "apparence/theme_qt.hpp"
#include "bureau/icone_tray.hpp"
#include "ecrans/reglages/reglages.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/journal.hpp"
#include "plateforme/preference_systeme.hpp"

namespace quillax {

OptionsBureau optionsBureauSysteme() {
  return {&IconeTray::disponible, [] { return raccourcisSysteme(bureauCourant()); }};
}

// Members are initialised in the order of their declaration, so options_ is filled before the
// start screen reads its permission setting; the parameter has been moved from by then. The
// dispatcher's lambdas read fabriqueReglages_ only when called, which lets the body set it
// afterwards and definirFabriqueReglages replace it later.
AppQuillax::AppQuillax(Contexte contexte, OptionsBureau options, QWidget* parent)
    : QWidget(parent),
      contexte_(contexte),
      options_(std::move(options)),
      ecranDemarrage_(new EcranDemarrage(contexte, options_.autorisation)),
      navigateur_(new Navigateur(ecranDemarrage_)),
      repartiteur_({contexte.capture, contexte.fenetre, [this] { return fabriqueReglages_ ? fabriqueReglages_() : nullptr; },
                    [this] { quitter(); }}) {
  setWindowTitle(QStringLiteral("Quillax"));
  definirFabriqueReglages([contexte] { return new EcranReglages(contexte); });
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->addWidget(navigateur_);
  navigateurCle().attacher(navigateur_);
  fenetreApplication().attacher(&controle_);

  connect(&modeTheme(), &ValeurModeTheme::change, this, &AppQuillax::_appliquerTheme);
  connect(&preferenceSysteme(), &PreferenceSysteme::change, this, &AppQuillax::_appliquerTheme);
  _appliquerTheme();
  _initialiserBureau();
  connect(qApp, &QGuiApplication::commitDataRequest, this, &AppQuillax::_finDeSession);
}

AppQuillax::~AppQuillax() {
  // The shortcut handlers capture this window, so they are unregistered before its members go.
  if (raccourcis_) raccourcis_->toutRetirer();
  fenetreApplication().detacher(&controle_);
}

void AppQuillax::_initialiserBureau() {
  fermetureEmpechee_ = true;
  _installerTray();
  _installerRaccourcis();
}

void AppQuillax::_installerTray() {
  // Leaves tray_ null when no tray can show. A non-null tray_ therefore means that trayDisponible
  // can be called, which closeEvent relies on.
  if (!options_.trayDisponible || !options_.trayDisponible()) return;
  tray_ = new IconeTray(contexte_.api, this);
  connect(tray_, &IconeTray::choisi, this, [this](const QString& cle) { repartiteur_.executerCle(cle); });
  tray_->installer();
  // The capture service holds this callback and may call it after the tray icon is destroyed; the
  // QPointer then drops the message.
  contexte_.capture.notifierHorsFenetre = [tray = QPointer<IconeTray>(tray_)](const QString& message) {
    if (tray) tray->notifier(message);
  };
}

void AppQuillax::_installerRaccourcis() {
  raccourcis_ = options_.raccourcis ? options_.raccourcis() : aucunRaccourci();
  // 1 to 5 in turn; one taken by another program only leaves that one out.
  const std::pair<int, TypeAction> raccourcis[] = {{1, TypeAction::plein},
                                                   {2, TypeAction::zone},
                                                   {3, TypeAction::fenetre},
                                                   {4, TypeAction::texte},
                                                   {5, TypeAction::defilement}};
  for (const auto& [chiffre, type] : raccourcis)
    raccourcis_->enregistrer(chiffre, [this, type] { repartiteur_.executer({type, std::nullopt}); });
}

Tache<void> AppQuillax::executerApresDemarrage(ActionBureau action) {
  QPointer<AppQuillax> garde(this);
  // An engine that has already started once lets the action run at once; otherwise the coroutine
  // sleeps until the first demarragesChange.
  if (contexte_.backend.demarrages() == 0) {
    Promesse<void> demarre;
    const auto connexion =
        connect(&contexte_.backend, &Backend::demarragesChange, this, [demarre]() mutable { demarre.tenir(); });
    co_await demarre.tache();
    if (!garde) co_return;
    // Cut after the first start, so that a later one does not fulfil the same promise again.
    disconnect(connexion);
  }
  co_await repartiteur_.executer(action);
}

Tache<void> AppQuillax::quitter() {
  // A second quit while the question is still open does nothing, so the user is asked only once.
  if (questionDeFin_) co_return;
  if (navigateur_->travailNonEnregistre()) {
    QPointer<AppQuillax> garde(this);
    questionDeFin_ = true;
    contexte_.fenetre.montrer();
    const bool accepte = co_await navigateur_->accepterFin();
    if (!garde) co_return;
    questionDeFin_ = false;
    if (!accepte) co_return;
  }
  _arreterBureau();
  // _arreterBureau has just allowed closing, so closeEvent accepts this one instead of hiding the
  // window.
  close();
  emit fin();
}

void AppQuillax::_finDeSession(QSessionManager& session) {
  if (!navigateur_->travailNonEnregistre()) return;
  const bool demander = session.allowsInteraction();
  if (demander) contexte_.fenetre.montrer();
  // The session manager waits for the answer within this call.
  QEventLoop boucle;
  bool accepte = false;
  Tache<bool> reponse = navigateur_->accepterFin(demander);
  reponse.alors([&] {
    accepte = reponse.resultat();
    boucle.quit();
  });
  // Quitting a loop that is not running has no effect, so entering it with the answer already
  // given would block for good.
  if (!reponse.terminee()) boucle.exec();
  // Hands the right to interact back to the session manager, which grants it to one application at
  // a time.
  if (demander) session.release();
  if (!accepte) session.cancel();
  journal(accepte ? QStringLiteral("fin de session: annotations traitées")
                  : QStringLiteral("fin de session: refusée, des annotations ne sont pas enregistrées"));
}

void AppQuillax::_arreterBureau() {
  fermetureEmpechee_ = false;
  raccourcis_->toutRetirer();
  if (tray_) tray_->retirer();
  // Taken before the engine is told to stop, so that the process can still be waited for; the
  // QPointer turns null if the object is deleted meanwhile. With 3000 ms before the kill and 3000
  // after it, the two waits last about 6 s at most.
  const QPointer<QProcess> moteur = contexte_.backend.processus();
  contexte_.backend.arreter();
  // Nothing of the engine outlives the application.
  if (moteur && !moteur->waitForFinished(ATTENTE_ARRET_MOTEUR_MS)) {
    moteur->kill();
    if (moteur) moteur->waitForFinished(ATTENTE_ARRET_MOTEUR_MS);
  }
}

void AppQuillax::_appliquerTheme() {
  const ModeTheme mode = modeTheme().valeur();
  const bool sombre = mode == ModeTheme::sombre || (mode == ModeTheme::systeme && preferenceSysteme().sombre());
  appliquerTheme(sombre ? themeSombre() : themeClair());
}

void AppQuillax::closeEvent(QCloseEvent* evenement) {
  if (!fermetureEmpechee_) {
    evenement->accept();
    return;
  }
  // Refused by default. With unsaved work and no tray, the event stays refused while quitter()
  // asks its question, and quitter() closes the window itself if the user agrees.
  evenement->ignore();
  // Hidden without a tray, the window could never come back nor the application end.
  if (!tray_ || !options_.trayDisponible()) {
    if (navigateur_->travailNonEnregistre()) {
      quitter();
      return;
    }
    _arreterBureau();
    evenement->accept();
    emit fin();
    return;
  }
  hide();
}

void preparerFenetre(QWidget& fenetre) {
  fenetre.setWindowTitle(QStringLiteral("Quillax"));
  fenetre.setMinimumSize(LARGEUR_MIN_FENETRE, HAUTEUR_MIN_FENETRE);
  fenetre.resize(LARGEUR_FENETRE, HAUTEUR_FENETRE);
  QScreen* ecran = QGuiApplication::screenAt(QCursor::pos());
  if (!ecran) ecran = QGuiApplication::primaryScreen();
  if (!ecran) return;
  // On an available area of 1920 by 1080 starting at 0,0, the window's corner lands at 360,150.
  QRect cadre(QPoint(0, 0), QSize(LARGEUR_FENETRE, HAUTEUR_FENETRE));
  cadre.moveCenter(ecran->availableGeometry().center());
  fenetre.move(cadre.topLeft());
}

void montrer(QWidget& fenetre) {
  // Clears the minimised bit alone, so a maximised window comes back maximised.
  fenetre.setWindowState(fenetre.windowState() & ~Qt::WindowMinimized);
  fenetre.show();
  fenetre.raise();
  fenetre.activateWindow();
}

}  // namespace quillax
