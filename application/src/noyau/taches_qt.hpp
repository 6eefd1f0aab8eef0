#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QThreadPool>
#include <exception>
#include <type_traits>
#include <utility>

#include "noyau/tache.hpp"

class QDialog;

namespace quillax {

// Opens the dialog (window-modal, no nested event loop) and ends with its result code once
// it has finished; a dialog deleted before it finished ends as rejected.
Tache<int> attendreDialogue(QDialog* dialogue);

// Runs `travail` on a worker thread and ends on the interface thread with its value or its
// failure. `travail` must own everything it touches.
template <class Travail>
auto enArrierePlan(Travail travail) -> Tache<std::invoke_result_t<Travail>> {
  using T = std::invoke_result_t<Travail>;
  Promesse<T> promesse;
  QThreadPool::globalInstance()->start([promesse, travail = std::move(travail)]() mutable {
    auto rendre = [&promesse](auto regler) {
      QMetaObject::invokeMethod(QCoreApplication::instance(), std::move(regler), Qt::QueuedConnection);
    };
    try {
      if constexpr (std::is_void_v<T>) {
        travail();
        rendre([promesse]() mutable { promesse.tenir(); });
      } else {
        rendre([promesse, valeur = travail()]() mutable { promesse.tenir(std::move(valeur)); });
      }
    } catch (...) {
      rendre([promesse, echec = std::current_exception()]() mutable { promesse.rompre(echec); });
    }
  });
  return promesse.tache();
}

}  // namespace quillax
