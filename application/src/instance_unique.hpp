#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QString>

namespace quillax {

// One running application per user and data folder: a second launch asks the first to show
// its window, or hands it an action (a command-line action's key), then ends.
class InstanceUnique : public QObject {
  Q_OBJECT

 public:
  explicit InstanceUnique(QString nom, QObject* parent = nullptr);

  // True when no other instance answered: this one now listens. Otherwise the running one
  // has been woken up, or given `action` when there is one.
  bool devenirPremiere(const QString& action = {});

 signals:
  void reveil();
  // What another launch handed over, unchecked: the receiver decides what it accepts.
  void action(const QString& cle);

 private:
  bool reveillerAutre(const QString& action);
  void _lire(QLocalSocket* client);

  QString nom_;
  QLocalServer serveur_;
};

// The longest message a launch may hand over; anything longer is dropped.
inline constexpr int TAILLE_MAX_MESSAGE = 256;

// The socket name: the same for every launch on one data folder, different for another
// folder (a test's own, another user's).
QString nomInstance();

}  // namespace quillax
