#include "noyau/taches_qt.hpp"

#include <QDialog>
#include <QPointer>
#include <QTimer>
#include <memory>

namespace quillax {

Tache<int> attendreDialogue(QDialog* dialogue) {
  Promesse<int> promesse;
  auto regler = [promesse](int code) mutable {
    // From the event loop: the waiter must not run inside the dialog's own handler.
    QTimer::singleShot(0, QCoreApplication::instance(), [promesse, code]() mutable { promesse.tenir(code); });
  };
  QObject::connect(dialogue, &QDialog::finished, dialogue, regler);
  QObject::connect(dialogue, &QObject::destroyed, QCoreApplication::instance(),
                   [regler]() mutable { regler(QDialog::Rejected); });
  dialogue->open();
  return promesse.tache();
}

}  // namespace quillax
