#pragma once

#include <QDateTime>
#include <QList>
#include <QPointer>
#include <QTest>
#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <utility>
#include <vector>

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

// A clock that stands still until the test moves it: `avancer` runs, in their order, the
// timers that fall due meanwhile, each one to the end of its action, and those its actions
// start if they fall due too. A delay is then seen neither a moment too soon nor too late.
class HorlogePilotee : public Horloge {
 public:
  HorlogePilotee() : debut_(QDateTime::currentDateTime()) {}

  QDateTime maintenant() const override { return debut_.addMSecs(ecoule_.count()); }
  QTimer* minuterie(std::chrono::milliseconds duree, QObject* parent, std::function<void()> action) override {
    auto* minuteur = new QTimer(parent);
    minuteur->setSingleShot(true);
    QObject::connect(minuteur, &QTimer::timeout, minuteur, std::move(action));
    echeances_.push_back({ecoule_ + duree, numero_++, minuteur});
    return minuteur;
  }
  // The timers started and not yet run nor cancelled.
  int enAttente() const {
    return int(std::count_if(echeances_.begin(), echeances_.end(),
                             [](const Echeance& e) { return !e.minuteur.isNull(); }));
  }
  // Moves on to the next timer due and runs it, with any due at the same time; false when
  // none waits.
  bool avancerAuProchain() {
    std::erase_if(echeances_, [](const Echeance& e) { return e.minuteur.isNull(); });
    if (echeances_.empty()) return false;
    const auto prochaine = std::min_element(echeances_.begin(), echeances_.end(),
                                            [](const Echeance& a, const Echeance& b) { return a.quand < b.quand; });
    avancer(prochaine->quand - ecoule_);
    return true;
  }
  // Milliseconds the clock has moved since it was made.
  qint64 ecoule() const { return ecoule_.count(); }
  void avancer(std::chrono::milliseconds duree) {
    const std::chrono::milliseconds fin = ecoule_ + duree;
    for (;;) {
      std::erase_if(echeances_, [](const Echeance& e) { return e.minuteur.isNull(); });
      const auto prochaine =
          std::min_element(echeances_.begin(), echeances_.end(), [](const Echeance& a, const Echeance& b) {
            return std::pair(a.quand, a.numero) < std::pair(b.quand, b.numero);
          });
      if (prochaine == echeances_.end() || prochaine->quand > fin) break;
      ecoule_ = prochaine->quand;
      const QPointer<QTimer> minuteur = prochaine->minuteur;
      echeances_.erase(prochaine);
      // Through the timer's own signal, from the event loop, as a real timeout comes.
      QObject temoin;
      bool parti = false;
      QObject::connect(minuteur, &QTimer::timeout, &temoin, [&parti] { parti = true; });
      minuteur->start(0);
      if (!QTest::qWaitFor([&] { return parti || minuteur.isNull(); }, 5000))
        throw std::runtime_error("une minuterie de l'horloge pilotée n'est pas partie");
    }
    ecoule_ = fin;
  }

 private:
  struct Echeance {
    std::chrono::milliseconds quand;
    quint64 numero;
    QPointer<QTimer> minuteur;
  };
  QDateTime debut_;
  std::chrono::milliseconds ecoule_{0};
  quint64 numero_ = 0;
  std::vector<Echeance> echeances_;
};

}  // namespace quillax::test
