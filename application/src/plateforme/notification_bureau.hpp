#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <optional>

namespace quillax {

// A button of a notification and what pressing it does.
struct BoutonNotification {
  QString libelle;
  std::function<void()> action;
};

// A message of the desktop's notification service (org.freedesktop.Notifications), for the
// user to see while the window is hidden: shown while this object lives, withdrawn with it.
// With a button, its action runs, from the event loop, when the user presses it (the
// service's ActionInvoked), unless this object has gone by then. Where no service answers,
// the log says so and nothing else happens.
class RecepteurActions;

class NotificationBureau {
 public:
  NotificationBureau(QDBusConnection bus, const QString& texte, std::optional<BoutonNotification> bouton = std::nullopt);
  ~NotificationBureau();
  NotificationBureau(const NotificationBureau&) = delete;
  NotificationBureau& operator=(const NotificationBureau&) = delete;

  struct Etat;

 private:
  QDBusConnection bus_;
  // Shared with the pending answer, which may come after this object has gone.
  std::shared_ptr<Etat> etat_;
  RecepteurActions* recepteur_ = nullptr;
};

// Receives the service's ActionInvoked for one notification.
class RecepteurActions : public QObject {
  Q_OBJECT

 public:
  explicit RecepteurActions(std::shared_ptr<NotificationBureau::Etat> etat) : etat_(std::move(etat)) {}

 public slots:
  void actionInvoquee(uint identifiant, const QString& cle);

 private:
  std::shared_ptr<NotificationBureau::Etat> etat_;
};

}  // namespace quillax
