#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "noyau/horloge.hpp"
#include "plateforme/notification_bureau.hpp"

namespace quillax {

inline const QString MESSAGE_ATTENTE_BUREAU = QStringLiteral("Autorisez Quillax dans la fenêtre du bureau…");
inline constexpr std::chrono::milliseconds ATTENTE_AVANT_QUESTION{1000};

// Under Wayland the desktop may ask the user, once, whether Quillax may take screenshots,
// and its portal gives no sign that it asks: a capture still unanswered a moment after its
// grab was due is taken to wait for that answer. While this object lives, the message goes
// to the log, to `informer` and to the desktop's notifications (the window is hidden during a
// capture) once at that moment; the notification goes with the answer. Never on another
// desktop.
class AttenteBureau {
 public:
  AttenteBureau(Horloge& horloge, int retard, std::function<void(const QString&)> informer);
  AttenteBureau(const AttenteBureau&) = delete;
  AttenteBureau& operator=(const AttenteBureau&) = delete;

 private:
  std::unique_ptr<QTimer> minuterie_;
  std::unique_ptr<NotificationBureau> notification_;
};

}  // namespace quillax
