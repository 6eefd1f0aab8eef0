#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <chrono>
#include <utility>

#include "noyau/horloge.hpp"

namespace quillax::test {

// A clock whose time moves by each timer's full duration when it fires, while the timer
// really waits at most `plafond`: minutes of back-off pass in milliseconds.
class HorlogeSimulee : public Horloge {
 public:
  explicit HorlogeSimulee(std::chrono::milliseconds plafond = std::chrono::milliseconds(10))
      : plafond_(plafond), maintenant_(QDateTime::currentDateTime()) {}

  QDateTime maintenant() const override { return maintenant_; }
  QTimer* minuterie(std::chrono::milliseconds duree, QObject* parent, std::function<void()> action) override {
    return Horloge::minuterie(std::min(duree, plafond_), parent, [this, duree, action = std::move(action)] {
      avancer(duree);
      action();
    });
  }
  void avancer(std::chrono::milliseconds duree) { maintenant_ = maintenant_.addMSecs(duree.count()); }

 private:
  std::chrono::milliseconds plafond_;
  QDateTime maintenant_;
};

// The real time, except that timers of a second or more (the restart delays) wait until the
// test lets them run: what happens during such a wait is looked at without a race.
class HorlogeRetenue : public Horloge {
 public:
  QTimer* minuterie(std::chrono::milliseconds duree, QObject* parent, std::function<void()> action) override {
    if (duree < std::chrono::seconds(1)) return Horloge::minuterie(duree, parent, std::move(action));
    auto* minuteur = new QTimer(parent);
    minuteur->setSingleShot(true);
    QObject::connect(minuteur, &QTimer::timeout, minuteur, std::move(action));
    retenues_ << minuteur;
    return minuteur;
  }
  // Runs the held timers that were not cancelled.
  void relacher() {
    for (const QPointer<QTimer>& minuteur : std::exchange(retenues_, {}))
      if (minuteur) minuteur->start(0);
  }

 private:
  QList<QPointer<QTimer>> retenues_;
};

}  // namespace quillax::test
