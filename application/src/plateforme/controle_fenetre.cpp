#include "plateforme/controle_fenetre.hpp"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>
#include <cmath>

namespace quillax {

QRect versLogique(const QRect& natif, const std::vector<EcranLogique>& ecrans) {
  if (ecrans.empty()) return natif;
  const EcranLogique* porteur = &ecrans.front();
  for (const EcranLogique& e : ecrans) {
    const QRect enPixels(e.geometrie.topLeft(), e.geometrie.size() * e.ratio);
    if (enPixels.contains(natif.center())) {
      porteur = &e;
      break;
    }
  }
  const QPoint coin = porteur->geometrie.topLeft();
  const double r = porteur->ratio > 0 ? porteur->ratio : 1.0;
  const QPointF debut = QPointF(coin) + QPointF(natif.topLeft() - coin) / r;
  return QRect(QPoint(static_cast<int>(std::lround(debut.x())), static_cast<int>(std::lround(debut.y()))),
               QSize(static_cast<int>(std::lround(natif.width() / r)), static_cast<int>(std::lround(natif.height() / r))));
}

std::vector<EcranLogique> ecransLogiques() {
  std::vector<EcranLogique> ecrans;
  for (const QScreen* ecran : QGuiApplication::screens()) ecrans.push_back({ecran->geometry(), ecran->devicePixelRatio()});
  return ecrans;
}

namespace {

bool surWayland() { return QGuiApplication::platformName().startsWith(QLatin1String("wayland")); }

}  // namespace

FenetreQt::FenetreQt(QWidget& fenetre) : fenetre_(&fenetre) { fenetre.installEventFilter(this); }

bool FenetreQt::eventFilter(QObject* objet, QEvent* evenement) {
  if (objet != fenetre_ || evenement->spontaneous()) return false;
  const Qt::WindowStates pleins = Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized;
  if (evenement->type() == QEvent::Hide && !(fenetre_->windowState() & pleins)) {
    // Sent before the window is unmapped: its bounds are still its own.
    cachee_ = fenetre_->geometry();
  } else if (evenement->type() == QEvent::Show && cachee_) {
    // Sent before the window is mapped again.
    if (!(fenetre_->windowState() & pleins) && fenetre_->geometry() != *cachee_) fenetre_->setGeometry(*cachee_);
    cachee_.reset();
  }
  return false;
}

bool FenetreQt::visible() const { return fenetre_ && fenetre_->isVisible() && !fenetre_->isMinimized(); }

void FenetreQt::cacher() {
  if (fenetre_) fenetre_->hide();
}

void FenetreQt::montrer() {
  if (!fenetre_) return;
  fenetre_->setWindowState(fenetre_->windowState() & ~Qt::WindowMinimized);
  fenetre_->show();
  fenetre_->raise();
  fenetre_->activateWindow();
}

std::optional<QRect> FenetreQt::bornes() const {
  if (!fenetre_) return std::nullopt;
  if (cachee_ && !fenetre_->isVisible()) return cachee_;
  return fenetre_->geometry();
}

bool FenetreQt::definirBornes(const QRect& bornes) {
  if (!fenetre_ || bornes.isEmpty()) return false;
  fenetre_->setGeometry(bornes);
  if (!fenetre_->isVisible()) cachee_ = bornes;
  return true;
}

void FenetreQt::pleinEcran(std::optional<QRect> ecran) {
  if (!fenetre_) return;
  if (!fenetre_->isFullScreen()) {
    // A Wayland compositor gives the previous state back itself when full screen ends, and a
    // tiling one reports its tiled windows as maximized.
    maximisee_ = !surWayland() && fenetre_->isMaximized();
    normale_ = bornes();
    tailleMinimale_ = fenetre_->minimumSize();
  }
  // A display smaller than the window's minimum would cut the full-screen surface.
  fenetre_->setMinimumSize(0, 0);
  if (ecran) {
    // An X11 window manager makes a window full screen on the display that holds it, and Qt
    // gives a window the screen under its centre when it is shown: centred on the display,
    // even a window larger than the display is on it. A Wayland compositor ignores the
    // position and takes the screen the window asks for.
    fenetre_->move(ecran->center() - fenetre_->rect().center());
    if (QScreen* cible = QGuiApplication::screenAt(ecran->center())) {
      fenetre_->winId();
      fenetre_->windowHandle()->setScreen(cible);
    }
  }
  fenetre_->showFullScreen();
  fenetre_->raise();
  fenetre_->activateWindow();
}

void FenetreQt::quitterPleinEcran() {
  if (!fenetre_ || !fenetre_->isFullScreen()) return;
  // The state first: a Wayland compositor keeps a window full screen whose limits change before.
  if (maximisee_)
    fenetre_->showMaximized();
  else
    fenetre_->showNormal();
  if (tailleMinimale_) fenetre_->setMinimumSize(*tailleMinimale_);
  // Back where it was before: the window manager may leave it at the display's corner.
  if (!maximisee_ && normale_) fenetre_->setGeometry(*normale_);
}

QRect FenetreQt::versLogique(const QRect& natif) const {
  // A Wayland compositor hands the engine its outputs in logical units already.
  if (surWayland()) return natif;
  return quillax::versLogique(natif, ecransLogiques());
}

void CleFenetre::cacher() {
  if (fenetre_) fenetre_->cacher();
}

void CleFenetre::montrer() {
  if (fenetre_) fenetre_->montrer();
}

std::optional<QRect> CleFenetre::bornes() const { return fenetre_ ? fenetre_->bornes() : std::nullopt; }

bool CleFenetre::definirBornes(const QRect& bornes) { return fenetre_ && fenetre_->definirBornes(bornes); }

void CleFenetre::pleinEcran(std::optional<QRect> ecran) {
  if (fenetre_) fenetre_->pleinEcran(ecran);
}

void CleFenetre::quitterPleinEcran() {
  if (fenetre_) fenetre_->quitterPleinEcran();
}

QRect CleFenetre::versLogique(const QRect& natif) const { return fenetre_ ? fenetre_->versLogique(natif) : natif; }

CleFenetre& fenetreApplication() {
  static CleFenetre cle;
  return cle;
}

}  // namespace quillax
