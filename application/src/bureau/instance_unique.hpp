#pragma once

#include <QLocalServer>
#include <QLocalSocket>
#include <QObject>
#include <QPointer>
#include <QString>
#include <functional>
#include <optional>

#include "noyau/tache.hpp"

namespace quillax {

// What became of a launch: it is the first one, or the running one took its request, or
// refused its action with a reason to print.
struct Lancement {
  bool premiere = false;
  std::optional<QString> refus;
  // Something the running instance has to say about the action it took.
  std::optional<QString> avis = std::nullopt;
};

// Hands `action` (empty: only wake it up) to the instance listening under `nom` and waits
// for its verdict; nothing when no instance answers. Needs no application object, so that a
// launch that only passes one word on does not start the toolkit.
std::optional<Lancement> transmettre(const QString& nom, const QString& action);

// One running application per user and data folder: a second launch asks the first to show
// its window, or hands it an action (a command-line action's key) and waits for its answer,
// then ends.
class InstanceUnique : public QObject {
  Q_OBJECT

 public:
  // Decides on an action handed over: nothing to run it, or the reason it is not run.
  using Juge = std::function<std::optional<QString>(const QString& cle)>;

  explicit InstanceUnique(QString nom, QObject* parent = nullptr);

  // What the launch is told about an action taken, found while it waits; nothing to tell.
  using Avis = std::function<Tache<std::optional<QString>>(const QString& cle)>;

  // The running instance's verdict on actions; without one, every action is taken.
  void definirJuge(Juge juge) { juge_ = std::move(juge); }
  // Without one, the launch hears nothing after the verdict.
  void definirAvis(Avis avis) { avis_ = std::move(avis); }

  // `premiere` when no other instance answered: this one now listens. Otherwise the running
  // one has been woken up, or given `action` when there is one, and said whether it runs it.
  Lancement devenirPremiere(const QString& action = {});

 signals:
  void reveil();
  // An action handed over that the judge let through.
  void action(const QString& cle);

 private:
  void _lire(QLocalSocket* client);
  void _repondre(QLocalSocket* client, const QString& message);
  Tache<void> _avertir(QPointer<QLocalSocket> client, Tache<std::optional<QString>> avis);

  QString nom_;
  QLocalServer serveur_;
  Juge juge_;
  Avis avis_;
};

inline constexpr int STATUT_ACTION_REFUSEE = 3;

// The longest message a launch may hand over; anything longer is dropped.
inline constexpr int TAILLE_MAX_MESSAGE = 256;

// The socket name: the same for every launch on one data folder, different for another
// folder (a test's own, another user's).
QString nomInstance();

}  // namespace quillax
