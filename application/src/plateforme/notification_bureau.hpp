#pragma once

#include <QDBusConnection>
#include <QString>
#include <memory>

namespace quillax {

// A message of the desktop's notification service (org.freedesktop.Notifications), for the
// user to see while the window is hidden: shown while this object lives, withdrawn with it.
// Where no service answers, the log says so and nothing else happens.
class NotificationBureau {
 public:
  NotificationBureau(QDBusConnection bus, const QString& texte);
  ~NotificationBureau();
  NotificationBureau(const NotificationBureau&) = delete;
  NotificationBureau& operator=(const NotificationBureau&) = delete;

  struct Etat;

 private:
  QDBusConnection bus_;
  // Shared with the pending answer, which may come after this object has gone.
  std::shared_ptr<Etat> etat_;
};

}  // namespace quillax
