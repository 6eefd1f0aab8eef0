/*
 * Gives the time and single-shot timers from Qt; pause turns such a timer into a task by keeping a
 * promise when it fires.
 */
#include "noyau/horloge.hpp"

namespace quillax {

QDateTime Horloge::maintenant() const { return QDateTime::currentDateTime(); }

QTimer* Horloge::minuterie(std::chrono::milliseconds duree, QObject* parent, std::function<void()> action) {
  auto* minuteur = new QTimer(parent);
  minuteur->setSingleShot(true);
  // As QTimer::singleShot: a short wait is kept to the millisecond, a long one may drift 5%.
  minuteur->setTimerType(duree < std::chrono::seconds(2) ? Qt::PreciseTimer : Qt::CoarseTimer);
  minuteur->setInterval(duree);
  // The timer is also the connection's context, so deleting it drops the action.
  QObject::connect(minuteur, &QTimer::timeout, minuteur, std::move(action));
  minuteur->start();
  return minuteur;
}

Tache<void> Horloge::pause(std::chrono::milliseconds duree) {
  Promesse<void> promesse;
  QTimer* minuteur = minuterie(duree, nullptr, [promesse]() mutable { promesse.tenir(); });
  // Without a parent the timer must free itself, and only after its own signal has returned.
  QObject::connect(minuteur, &QTimer::timeout, minuteur, &QObject::deleteLater);
  return promesse.tache();
}

Horloge& horlogeSysteme() {
  static Horloge horloge;
  return horloge;
}

}  // namespace quillax
