/*
 * Sends one portal call over D-Bus and hands its outcome to a callback, at most once. The request
 * object subscribes to the Response signal before it sends the call, so that an early answer is
 * not lost. A successful method reply ends nothing: the object keeps waiting for the signal, while
 * a call error ends it at once. Both ways meet in _finir, which unsubscribes, runs the callback
 * and schedules the deletion.
 */
#include "plateforme/requete_portail.hpp"

#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace quillax {

namespace {

QString jetonSuivant() {
  static int compteur = 0;
  return QStringLiteral("quillax%1").arg(++compteur);
}

}  // namespace

QVariantMap carteDBus(const QVariant& valeur) {
  if (valeur.userType() != qMetaTypeId<QDBusArgument>()) return valeur.toMap();
  QVariantMap carte;
  valeur.value<QDBusArgument>() >> carte;
  return carte;
}

void RequetePortail::lancer(QDBusConnection bus, const QString& interface, const QString& methode,
                            QList<QVariant> arguments, Reponse reponse) {
  auto* requete = new RequetePortail(bus, std::move(reponse));
  // Without a bus the callback runs before lancer returns, and chemin_ is still empty, so _finir
  // has no signal to disconnect.
  if (!bus.isConnected()) {
    requete->_finir(-1, {}, QStringLiteral("pas de bus de session"));
    return;
  }
  const QString jeton = jetonSuivant();
  // ":1.42" answers on …/request/1_42/TOKEN.
  QString expediteur = bus.baseService().mid(1);
  expediteur.replace(QLatin1Char('.'), QLatin1Char('_'));
  requete->chemin_ = CHEMIN_PORTAIL + QStringLiteral("/request/") + expediteur + QLatin1Char('/') + jeton;
  bus.connect(SERVICE_PORTAIL, requete->chemin_, QStringLiteral("org.freedesktop.portal.Request"),
              QStringLiteral("Response"), requete, SLOT(_surReponse(QDBusMessage)));
  // An empty list still gets an options map, and a handle_token set by the caller is overwritten,
  // since the path above depends on this one.
  QVariantMap options = arguments.isEmpty() ? QVariantMap() : arguments.takeLast().toMap();
  options.insert(QStringLiteral("handle_token"), jeton);
  arguments.append(options);
  QDBusMessage appel = QDBusMessage::createMethodCall(SERVICE_PORTAIL, CHEMIN_PORTAIL, interface, methode);
  appel.setArguments(arguments);
  auto* attente = new QDBusPendingCallWatcher(bus.asyncCall(appel), requete);
  QObject::connect(attente, &QDBusPendingCallWatcher::finished, requete, [requete](QDBusPendingCallWatcher* appel) {
    appel->deleteLater();
    const QDBusPendingReply<QDBusObjectPath> resultat = *appel;
    if (resultat.isError()) requete->_finir(-1, {}, resultat.error().name() + QStringLiteral(": ") + resultat.error().message());
  });
}

void RequetePortail::_surReponse(const QDBusMessage& message) {
  const QList<QVariant> arguments = message.arguments();
  if (arguments.size() < 2) return;
  _finir(static_cast<int>(arguments.at(0).toUInt()), carteDBus(arguments.at(1)), QString());
}

void RequetePortail::_finir(int code, const QVariantMap& resultats, const QString& erreur) {
  // deleteLater leaves the object alive until the event loop runs again, so a second outcome can
  // still arrive here; it is dropped.
  if (fini_) return;
  fini_ = true;
  if (!chemin_.isEmpty())
    bus_.disconnect(SERVICE_PORTAIL, chemin_, QStringLiteral("org.freedesktop.portal.Request"),
                    QStringLiteral("Response"), this, SLOT(_surReponse(QDBusMessage)));
  reponse_(code, resultats, erreur);
  deleteLater();
}

}  // namespace quillax
