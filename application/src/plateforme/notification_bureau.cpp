#include "plateforme/notification_bureau.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <optional>

#include "noyau/journal.hpp"

namespace quillax {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.Notifications");
const QString CHEMIN = QStringLiteral("/org/freedesktop/Notifications");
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
};

NotificationBureau::NotificationBureau(QDBusConnection bus, const QString& texte)
    : bus_(std::move(bus)), etat_(std::make_shared<Etat>()) {
  if (!bus_.isConnected()) {
    journal(QStringLiteral("notification du bureau impossible: pas de bus de session"));
    return;
  }
  QDBusMessage appel = QDBusMessage::createMethodCall(SERVICE, CHEMIN, SERVICE, QStringLiteral("Notify"));
  appel.setArguments({QStringLiteral("Quillax"), uint{0}, QStringLiteral("quillax"), QStringLiteral("Quillax"), texte,
                      QStringList(), QVariantMap(), DUREE_MS});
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
  if (etat_->identifiant) retirer(bus_, *etat_->identifiant);
}

}  // namespace quillax
