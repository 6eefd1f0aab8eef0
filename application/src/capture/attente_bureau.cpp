/*
 * Arms a single timer under Wayland that reports a capture still waiting for the desktop's
 * permission.
 */
#include "capture/attente_bureau.hpp"

#include <algorithm>

#include "noyau/journal.hpp"
#include "plateforme/raccourcis_affiches.hpp"

namespace quillax {

AttenteBureau::AttenteBureau(Horloge& horloge, int retard, std::function<void(const QString&)> informer) {
  if (bureauCourant() != Bureau::Wayland) return;
  // A delay of 3 seconds puts the message at 4 seconds; a negative delay counts as 0.
  const auto echeance = std::chrono::seconds(std::max(retard, 0)) + ATTENTE_AVANT_QUESTION;
  minuterie_.reset(horloge.minuterie(echeance, nullptr, [this, informer = std::move(informer)] {
    journal(QStringLiteral("capture: ") + MESSAGE_ATTENTE_BUREAU);
    informer(MESSAGE_ATTENTE_BUREAU);
    // Held as a member so that the notification lives exactly until this object is destroyed.
    notification_ = std::make_unique<NotificationBureau>(QDBusConnection::sessionBus(), MESSAGE_ATTENTE_BUREAU);
  }));
}

}  // namespace quillax
