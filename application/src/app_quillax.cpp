/*
 * Assembles the main window, keeps the application's theme in step with the chosen mode and the
 * system preference, and places and reveals the window. The constructor registers the navigator
 * and the window control for use elsewhere, then applies the theme once. From then on, either
 * change signal leads back to _appliquerTheme, which works out the brightness afresh.
 */
#include "app_quillax.hpp"

#include <QCloseEvent>
#include <QCursor>
#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

#include "ecrans/demarrage.hpp"
#include "navigateur.hpp"
#include "plateforme/preference_systeme.hpp"
#include "theme.hpp"
#include "theme_qt.hpp"

namespace quillax {

AppQuillax::AppQuillax(Contexte contexte, QWidget* parent)
    : QWidget(parent),
      ecranDemarrage_(new EcranDemarrage(contexte)),
      navigateur_(new Navigateur(ecranDemarrage_)) {
  setWindowTitle(QStringLiteral("Quillax"));
  auto* disposition = new QVBoxLayout(this);
  disposition->setContentsMargins(0, 0, 0, 0);
  disposition->addWidget(navigateur_);
  navigateurCle().attacher(navigateur_);
  fenetreApplication().attacher(&controle_);

  connect(&modeTheme(), &ValeurModeTheme::change, this, &AppQuillax::_appliquerTheme);
  connect(&preferenceSysteme(), &PreferenceSysteme::change, this, &AppQuillax::_appliquerTheme);
  // The signals only report later changes, so the starting theme has to be applied here.
  _appliquerTheme();
  _initialiserBureau();
}

// controle_ is a member and dies with the window, so the shared registration must go first.
AppQuillax::~AppQuillax() { fenetreApplication().detacher(&controle_); }

void AppQuillax::_initialiserBureau() { fermetureEmpechee_ = true; }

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
  // Ignoring the event keeps the widget alive, so montrer can bring it back.
  evenement->ignore();
  hide();
}

void preparerFenetre(QWidget& fenetre) {
  fenetre.setWindowTitle(QStringLiteral("Quillax"));
  fenetre.setMinimumSize(LARGEUR_MIN_FENETRE, HAUTEUR_MIN_FENETRE);
  fenetre.resize(LARGEUR_FENETRE, HAUTEUR_FENETRE);
  QScreen* ecran = QGuiApplication::screenAt(QCursor::pos());
  if (!ecran) ecran = QGuiApplication::primaryScreen();
  if (!ecran) return;
  QRect cadre(QPoint(0, 0), QSize(LARGEUR_FENETRE, HAUTEUR_FENETRE));
  // On an available area of 1920 by 1080 at the origin, the window's corner lands at (360, 150).
  cadre.moveCenter(ecran->availableGeometry().center());
  fenetre.move(cadre.topLeft());
}

void montrer(QWidget& fenetre) {
  fenetre.setWindowState(fenetre.windowState() & ~Qt::WindowMinimized);
  fenetre.show();
  fenetre.raise();
  fenetre.activateWindow();
}

}  // namespace quillax
