#pragma once

#include <QDateTime>
#include <chrono>

#include "horloge.hpp"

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

}  // namespace quillax::test
