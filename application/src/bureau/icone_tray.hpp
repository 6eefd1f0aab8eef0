#pragma once

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>
#include <vector>

#include "bureau/menu_tray.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class ApiQuillax;

// The tray icon and its menu. The menu is built again from the engine's displays at
// installation and on every press of the icon, then popped up at the icon; choosing an
// item reports its key. Nothing here fails: without an answer from the engine the menu has
// the single "Capturer l'écran" item.
class IconeTray : public QObject {
  Q_OBJECT

 public:
  explicit IconeTray(ApiQuillax& api, QObject* parent = nullptr);
  ~IconeTray() override;

  // Whether the desktop has somewhere to show a tray icon.
  static bool disponible();

  // Icon, tooltip and menu; the icon shows.
  void installer();
  void retirer();

  Tache<void> rafraichirMenu();
  Tache<void> ouvrirMenu();

  bool visible() const { return icone_.isVisible(); }
  // A message beside the icon (the desktop's notification), the window left as it is.
  void notifier(const QString& message);
  // Where the icon shows on the screen; empty while no tray has embedded it.
  QRect place() const { return icone_.geometry(); }
  // The menu of the last build, for what shows it.
  QMenu* menu() const { return menu_; }

 signals:
  void choisi(const QString& cle);

 private:
  void _installerMenu(const std::vector<ElementMenu>& elements);
  void _ajouter(QMenu* menu, const std::vector<ElementMenu>& elements);

  ApiQuillax& api_;
  QSystemTrayIcon icone_;
  QPointer<QMenu> menu_;
  // Counts the builds begun: the answer of an older one, coming in late, is dropped.
  int constructions_ = 0;
};

// The tray image: the asset as a mask that the system recolours where it does (macOS), in
// a colour readable on light and dark panels elsewhere.
QIcon imageTray();

}  // namespace quillax
