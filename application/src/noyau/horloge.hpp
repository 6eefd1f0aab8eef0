#pragma once

#include <QDateTime>
#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>

#include "noyau/tache.hpp"

namespace quillax {

// Time as the supervisor sees it: the present moment and single-shot timers. Tests put a
// simulated clock in its place to run minutes of back-off in milliseconds.
class Horloge {
 public:
  virtual ~Horloge() = default;

  virtual QDateTime maintenant() const;
  // A timer that runs `action` once `duree` has passed; deleting it first cancels the action.
  virtual QTimer* minuterie(std::chrono::milliseconds duree, QObject* parent, std::function<void()> action);

  Tache<void> pause(std::chrono::milliseconds duree);
};

Horloge& horlogeSysteme();

}  // namespace quillax
