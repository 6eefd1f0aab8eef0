#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>

namespace quillax {

// One running application per user and data folder: a second launch asks the first to show
// its window, then ends.
class InstanceUnique : public QObject {
  Q_OBJECT

 public:
  explicit InstanceUnique(QString nom, QObject* parent = nullptr);

  // True when no other instance answered: this one now listens. Otherwise the running one
  // has been woken up.
  bool devenirPremiere();

 signals:
  void reveil();

 private:
  bool reveillerAutre();

  QString nom_;
  QLocalServer serveur_;
};

// The socket name: the same for every launch on one data folder, different for another
// folder (a test's own, another user's).
QString nomInstance();

}  // namespace quillax
