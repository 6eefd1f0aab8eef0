/*
 * Shows the tray icon and replaces its whole menu whenever the engine's displays are asked for
 * again. Installation puts up a menu without displays first, then starts a refresh; a press of the
 * icon waits for its own refresh before popping the menu up. Refreshes can overlap and outlast the
 * object, so each one checks after its wait that the object still exists and that no newer refresh
 * has begun.
 */
#include "bureau/icone_tray.hpp"

#include <QCursor>
#include <QPainter>

#include "moteur/api.hpp"
#include "plateforme/defilement_possible.hpp"

namespace quillax {

namespace {

// A mid blue that keeps its contrast on the light and the dark panels of Linux and Windows.
const QColor COULEUR_ICONE{0x3B, 0x6E, 0xD8};

}  // namespace

QIcon imageTray() {
  QPixmap masque(QStringLiteral(":/assets/tray_icon.png"));
#ifdef Q_OS_MACOS
  QIcon icone(masque);
  icone.setIsMask(true);
  return icone;
#else
  QPainter peintre(&masque);
  // SourceIn keeps the alpha of the image and replaces its colour, so the fill takes the shape of
  // the icon.
  peintre.setCompositionMode(QPainter::CompositionMode_SourceIn);
  peintre.fillRect(masque.rect(), COULEUR_ICONE);
  peintre.end();
  return QIcon(masque);
#endif
}

IconeTray::IconeTray(ApiQuillax& api, QObject* parent) : QObject(parent), api_(api) {
  connect(&icone_, &QSystemTrayIcon::activated, this, [this](QSystemTrayIcon::ActivationReason raison) {
    // The menu is not handed to QSystemTrayIcon, because it must be rebuilt before it shows; both
    // the plain press and the context request therefore come through here.
    if (raison == QSystemTrayIcon::Trigger || raison == QSystemTrayIcon::Context) ouvrirMenu();
  });
}

// The menu is created without a parent, so it is deleted here; the QPointer is null if it is
// already gone.
IconeTray::~IconeTray() { delete menu_; }

bool IconeTray::disponible() { return QSystemTrayIcon::isSystemTrayAvailable(); }

void IconeTray::notifier(const QString& message) {
  icone_.showMessage(QStringLiteral("Quillax"), message, QSystemTrayIcon::Information);
}

void IconeTray::installer() {
  icone_.setIcon(imageTray());
  icone_.setToolTip(QStringLiteral("Quillax"));
  // Gives the icon a usable menu at once, before the engine has answered.
  _installerMenu(elementsMenuTray({}, defilementPossible().raison));
  icone_.show();
  rafraichirMenu();
}

void IconeTray::retirer() {
  icone_.hide();
  if (menu_) menu_->hide();
}

Tache<void> IconeTray::rafraichirMenu() {
  QPointer<IconeTray> garde(this);
  const int construction = ++constructions_;
  std::vector<Ecran> reels;
  try {
    const InfosEcrans infos = co_await api_.infosEcrans();
    reels = infos.reels();
  } catch (...) {
    // The engine is away: the menu without the displays.
  }
  // The guard comes first because constructions_ can't be read once the object is gone. If refresh
  // 2 begins while 1 is waiting, 1 finds the counter at 2 and leaves the menu alone.
  if (!garde || construction != constructions_) co_return;
  _installerMenu(elementsMenuTray(reels, defilementPossible().raison));
}

Tache<void> IconeTray::ouvrirMenu() {
  QPointer<IconeTray> garde(this);
  co_await rafraichirMenu();
  // The icon may have been withdrawn during the wait; a menu must not pop up after that.
  if (!garde || !menu_ || !icone_.isVisible()) co_return;
  const QRect place = icone_.geometry();
  // Some desktops report no geometry for the icon; the pointer's position then stands in.
  menu_->popup(place.isValid() ? place.bottomLeft() : QCursor::pos());
}

void IconeTray::_installerMenu(const std::vector<ElementMenu>& elements) {
  auto* menu = new QMenu;
  _ajouter(menu, elements);
  if (menu_) {
    menu_->hide();
    // Deletion waits for the event loop, so a handler of the old menu that is still running can
    // return first.
    menu_->deleteLater();
  }
  menu_ = menu;
}

void IconeTray::_ajouter(QMenu* menu, const std::vector<ElementMenu>& elements) {
  for (const ElementMenu& element : elements) {
    if (element.separateur) {
      menu->addSeparator();
    } else if (!element.sousMenu.empty()) {
      _ajouter(menu->addMenu(element.libelle), element.sousMenu);
    } else {
      // The handler keeps its own copy of the key, since the elements do not live as long as the
      // menu.
      const QString cle = element.cle;
      QAction* action = menu->addAction(element.libelle);
      action->setEnabled(element.actif);
      action->setToolTip(element.bulle);
      // QMenu hides its actions' tooltips unless told otherwise.
      if (!element.bulle.isEmpty()) menu->setToolTipsVisible(true);
      connect(action, &QAction::triggered, this, [this, cle] { emit choisi(cle); });
    }
  }
}

}  // namespace quillax
