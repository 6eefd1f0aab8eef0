#include "plateforme/notification_bureau.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QTimer>

#include "noyau/journal.hpp"

namespace quillax {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString CHEMIN = QStringLiteral("/org/freedesktop/Notifications");
const QString CLE_BOUTON = QStringLiteral("quillax-bouton");
// Long enough for a question the user reads; withdrawn as soon as it is answered.
constexpr int DUREE_MS = 120000;

void retirer(QDBusConnection& bus, uint identifiant) {
  QDBusMessage appel = QDBusMessage::createMethodCall(SERVICE, CHEMIN, SERVICE, QStringLiteral("CloseNotification"));
  appel.setArguments({identifiant});
  bus.send(appel);
}

}  // namespace

struct NotificationBureau::Etat {
  std::optional<uint> identifiant;
  bool retiree = false;
  std::function<void()> action;
};

void RecepteurActions::actionInvoquee(uint identifiant, const QString& cle) {
  if (!etat_->identifiant || *etat_->identifiant != identifiant || cle != CLE_BOUTON || etat_->retiree) return;
  // From the event loop: the action may let go of the notification.
  QTimer::singleShot(0, this, [etat = etat_] {
    if (!etat->retiree && etat->action) etat->action();
  });
}

NotificationBureau::NotificationBureau(QDBusConnection bus, const QString& texte, std::optional<BoutonNotification> bouton)
    : bus_(std::move(bus)), etat_(std::make_shared<Etat>()) {
  if (!bus_.isConnected()) {
    journal(QStringLiteral("notification du bureau impossible: pas de bus de session"));
    return;
  }
  QStringList actions;
  if (bouton) {
    etat_->action = std::move(bouton->action);
    recepteur_ = new RecepteurActions(etat_);
    // From any sender: GNOME's shell emits the signal while a helper of its own holds the
    // service's name. Before the call, so that no early press is missed.
    bus_.connect(QString(), CHEMIN, SERVICE, QStringLiteral("ActionInvoked"), recepteur_,
                 SLOT(actionInvoquee(uint, QString)));
    actions << CLE_BOUTON << bouton->libelle;
  }
  QDBusMessage appel = QDBusMessage::createMethodCall(SERVICE, CHEMIN, SERVICE, QStringLiteral("Notify"));
  appel.setArguments({QStringLiteral("Quillax"), uint{0}, QStringLiteral("quillax"), QStringLiteral("Quillax"), texte,
                      actions, QVariantMap(), DUREE_MS});
  auto* attente = new QDBusPendingCallWatcher(bus_.asyncCall(appel));
  QObject::connect(attente, &QDBusPendingCallWatcher::finished,
                   [bus = bus_, etat = etat_](QDBusPendingCallWatcher* appel) mutable {
                     appel->deleteLater();
                     const QDBusPendingReply<uint> reponse = *appel;
                     if (reponse.isError()) {
                       journal(QStringLiteral("notification du bureau impossible: ") + reponse.error().message());
                       return;
                     }
                     if (etat->retiree) return retirer(bus, reponse.value());
                     etat->identifiant = reponse.value();
                   });
}

NotificationBureau::~NotificationBureau() {
  etat_->retiree = true;
  if (recepteur_) {
    bus_.disconnect(QString(), CHEMIN, SERVICE, QStringLiteral("ActionInvoked"), recepteur_,
                    SLOT(actionInvoquee(uint, QString)));
    // It may be the one running the action.
    recepteur_->deleteLater();
  }
  if (etat_->identifiant) retirer(bus_, *etat_->identifiant);
}

}  // namespace quillax
