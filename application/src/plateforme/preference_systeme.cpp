/*
 * Tells whether the desktop prefers dark, starting from the palette and then following the
 * settings portal over D-Bus. The constructor subscribes to changes and sends one asynchronous
 * read; both answers end in `appliquer`, which unwraps the value and signals a real change. Until
 * the read is answered, `sombre()` gives the palette's verdict, so users of the class should also
 * listen to `change`.
 */
#include "plateforme/preference_systeme.hpp"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QGuiApplication>
#include <QPalette>

namespace quillax {

namespace {

const QString SERVICE = QStringLiteral("org.freedesktop.portal.Desktop");
const QString CHEMIN = QStringLiteral("/org/freedesktop/portal/desktop");
const QString INTERFACE = QStringLiteral("org.freedesktop.portal.Settings");
const QString ESPACE = QStringLiteral("org.freedesktop.appearance");
const QString CLE = QStringLiteral("color-scheme");

// The portal's value: 1 prefers dark, 2 prefers light, 0 states nothing.
constexpr uint PREFERE_SOMBRE = 1;
constexpr uint PREFERE_CLAIR = 2;

// Read wraps the value in one or two variants, depending on the portal's version.
QVariant deballer(QVariant valeur) {
  // Both tests matter: the exact type check stops the loop at the first value that is not itself a
  // wrapper, so a plain number passes through untouched.
  while (valeur.canConvert<QDBusVariant>() && valeur.userType() == qMetaTypeId<QDBusVariant>())
    valeur = valeur.value<QDBusVariant>().variant();
  return valeur;
}

}  // namespace

PreferenceSysteme::PreferenceSysteme(const QDBusConnection& bus, QObject* parent)
    : QObject(parent),
      selonPalette_(QGuiApplication::palette().color(QPalette::Window).lightness() < 128),
      sombre_(selonPalette_) {
  // Without a bus the palette's verdict stands for the life of the object.
  if (!bus.isConnected()) return;
  // Subscribing before reading leaves no gap in which a change could go unnoticed. The handle is
  // copied because `connect` is not const; copies share the same connection.
  QDBusConnection(bus).connect(SERVICE, CHEMIN, INTERFACE, QStringLiteral("SettingChanged"), this,
                               SLOT(surReglageChange(QDBusMessage)));
  QDBusMessage lecture = QDBusMessage::createMethodCall(SERVICE, CHEMIN, INTERFACE, QStringLiteral("Read"));
  lecture << ESPACE << CLE;
  auto* attente = new QDBusPendingCallWatcher(QDBusConnection(bus).asyncCall(lecture), this);
  connect(attente, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* appel) {
    const QDBusPendingReply<QDBusVariant> reponse = *appel;
    // An error, such as no portal on the bus, leaves the palette's verdict in place.
    if (!reponse.isError()) appliquer(reponse.value().variant());
    appel->deleteLater();
  });
}

// Qt cannot hand a variant argument to a slot of its own: the message is read here.
void PreferenceSysteme::surReglageChange(const QDBusMessage& message) {
  const QVariantList arguments = message.arguments();
  // The signal carries namespace, key and value, and fires for other settings too; those are
  // ignored here.
  if (arguments.size() == 3 && arguments[0].toString() == ESPACE && arguments[1].toString() == CLE)
    appliquer(arguments[2]);
}

// A value of 1 gives dark and 2 gives light; 0, an unknown number or something that does not
// convert (read as 0) falls back to `selonPalette_`. On a dark palette, going from 2 to 0
// therefore signals dark, while going from 1 to 0 signals nothing.
void PreferenceSysteme::appliquer(const QVariant& valeur) {
  const uint preference = deballer(valeur).toUInt();
  const bool sombre =
      preference == PREFERE_SOMBRE ? true : preference == PREFERE_CLAIR ? false : selonPalette_;
  if (sombre == sombre_) return;
  sombre_ = sombre;
  emit change(sombre_);
}

PreferenceSysteme& preferenceSysteme() {
  // Built at the first call, which must come after the QGuiApplication exists since the
  // constructor reads its palette. It is never deleted, so no destructor runs during static
  // teardown at exit.
  static auto* instance = new PreferenceSysteme(QDBusConnection::sessionBus());
  return *instance;
}

}  // namespace quillax
