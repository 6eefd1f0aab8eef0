#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantMap>
#include <functional>

namespace quillax {

inline const QString SERVICE_PORTAIL = QStringLiteral("org.freedesktop.portal.Desktop");
inline const QString CHEMIN_PORTAIL = QStringLiteral("/org/freedesktop/portal/desktop");

// An a{sv} as QtDBus hands it over: already a map, or still to demarshal.
QVariantMap carteDBus(const QVariant& valeur);

// One call of a desktop portal method that answers through a request object: the answer
// comes later, as the request's Response signal, to this connection only. The signal is
// subscribed to before the call, on the path the portal derives from the handle token.
// `reponse` gets the portal's code (0 granted, 1 cancelled, 2 other) and its results, or
// code -1 and the error's text in `erreur` when the call itself fails. Deletes itself after.
class RequetePortail : public QObject {
  Q_OBJECT

 public:
  using Reponse = std::function<void(int code, const QVariantMap& resultats, const QString& erreur)>;

  // `arguments` are the method's, the options map last: the handle token is added to it.
  static void lancer(QDBusConnection bus, const QString& interface, const QString& methode, QList<QVariant> arguments,
                     Reponse reponse);

 private slots:
  void _surReponse(const QDBusMessage& message);

 private:
  RequetePortail(QDBusConnection bus, Reponse reponse) : bus_(std::move(bus)), reponse_(std::move(reponse)) {}
  void _finir(int code, const QVariantMap& resultats, const QString& erreur);

  QDBusConnection bus_;
  QString chemin_;
  Reponse reponse_;
  bool fini_ = false;
};

}  // namespace quillax
