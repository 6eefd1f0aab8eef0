#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <chrono>
#include <utility>
#include <vector>

#include "tache.hpp"

namespace quillax {

class BarreNotification;

inline constexpr std::chrono::milliseconds DUREE_NOTIFICATION{4000};

// The window's page stack over its root screen, with the floating notification bar.
class Navigateur : public QWidget {
  Q_OBJECT

 public:
  explicit Navigateur(QWidget* racine, QWidget* parent = nullptr);

  // Puts a screen on top; the task ends once the screen has left the stack.
  Tache<void> empiler(QWidget* ecran);
  // Takes the top screen off and deletes it; the root stays.
  void depiler();
  QWidget* pageCourante() const;
  int profondeur() const;

  // Shows a message in place of the one shown, if any.
  void informer(const QString& message, std::chrono::milliseconds duree = DUREE_NOTIFICATION);
  void effacerNotifications();
  // The message on display, empty when none is.
  QString notificationAffichee() const;

  // The navigator holding `widget`, else the attached application-wide one (or none).
  static Navigateur* de(const QWidget* widget);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void placerNotification();

  QStackedLayout* pile_;
  BarreNotification* notification_;
  std::vector<std::pair<QWidget*, Promesse<void>>> attentes_;
};

// The handle on the application's page stack, attached by the root view. Steps that need it
// are skipped while nothing is attached.
class CleNavigateur {
 public:
  void attacher(Navigateur* navigateur) { navigateur_ = navigateur; }
  Navigateur* navigateur() const { return navigateur_; }

 private:
  QPointer<Navigateur> navigateur_;
};

CleNavigateur& navigateurCle();

}  // namespace quillax
