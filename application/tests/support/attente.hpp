#pragma once

#include <QEventLoop>
#include <QPointer>
#include <QTimer>
#include <chrono>
#include <stdexcept>

#include "noyau/tache.hpp"

namespace quillax::test {

// Runs the event loop until the task ends, then gives its result (or throws its failure).
template <class T>
T attendre(Tache<T> tache, std::chrono::milliseconds limite = std::chrono::seconds(15)) {
  if (!tache.terminee()) {
    QEventLoop boucle;
    QPointer<QEventLoop> garde(&boucle);
    tache.alors([garde] {
      if (garde) garde->quit();
    });
    QTimer::singleShot(limite, &boucle, &QEventLoop::quit);
    boucle.exec();
    if (!tache.terminee()) throw std::runtime_error("la tâche n'a pas fini à temps");
  }
  return tache.resultat();
}

}  // namespace quillax::test
