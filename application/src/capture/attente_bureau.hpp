#pragma once

#include <QString>
#include <QTimer>
#include <chrono>
#include <functional>
#include <memory>

#include "noyau/horloge.hpp"

namespace quillax {

inline const QString MESSAGE_ATTENTE_BUREAU = QStringLiteral("Autorisez Quillax dans la fenêtre du bureau…");
inline constexpr std::chrono::milliseconds ATTENTE_AVANT_QUESTION{1000};

// Under Wayland the desktop may ask the user, once, whether Quillax may take screenshots,
// and its portal gives no sign that it asks: a capture still unanswered a moment after its
// grab was due is taken to wait for that answer. While this object lives, the message goes
// to the log and to `informer` once at that moment; never on another desktop.
class AttenteBureau {
 public:
  AttenteBureau(Horloge& horloge, int retard, std::function<void(const QString&)> informer);

 private:
  std::unique_ptr<QTimer> minuterie_;
};

}  // namespace quillax
