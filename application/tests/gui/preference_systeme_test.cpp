/*
 * Checks that the light or dark preference follows the desktop portal over D-Bus, and falls back
 * on the application palette without one. A private bus daemon carries two connections, one for a
 * fake portal and one for the preference under test, so the real session is not involved. The
 * preference starts from the palette, then changes when the portal's reply or a change signal
 * arrives through the event loop.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QProcess>
#include <QSignalSpy>
#include <QTest>

#include "apparence/theme_qt.hpp"
#include "plateforme/preference_systeme.hpp"

namespace quillax {
namespace {

// A private session bus for the test.
class BusPrive {
 public:
  // With --nofork the daemon stays the direct child of QProcess, so the destructor can kill it. It
  // prints its address on standard output, and if none arrives within ten seconds adresse_ stays
  // empty and pret() is false.
  BusPrive() {
    daemon_.start(QStringLiteral("dbus-daemon"), {"--session", "--nofork", "--print-address=1"});
    if (daemon_.waitForReadyRead(10000)) adresse_ = QString::fromUtf8(daemon_.readLine()).trimmed();
  }
  ~BusPrive() {
    // Qt keeps named connections in a registry of its own, so they are closed by name before the
    // daemon goes.
    for (const QString& nom : noms_) QDBusConnection::disconnectFromBus(nom);
    daemon_.kill();
    daemon_.waitForFinished();
  }
  QDBusConnection connexion(const QString& nom) {
    noms_ << nom;
    return QDBusConnection::connectToBus(adresse_, nom);
  }
  bool pret() const { return !adresse_.isEmpty(); }

 private:
  QProcess daemon_;
  QString adresse_;
  QStringList noms_;
};

// The desktop portal's settings, as much of them as the preference reads.
class FauxPortail : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Settings")

 public:
  FauxPortail(QDBusConnection bus, uint schema) : bus_(bus), schema_(schema) {
    // The object is exported before the service name is claimed, so a client that sees the name
    // can already call Read.
    bus_.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), this, QDBusConnection::ExportAllSlots);
    bus_.registerService(QStringLiteral("org.freedesktop.portal.Desktop"));
  }
  void changer(const QString& espace, const QString& cle, uint schema) {
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/org/freedesktop/portal/desktop"),
                                                     QStringLiteral("org.freedesktop.portal.Settings"),
                                                     QStringLiteral("SettingChanged"));
    signal << espace << cle << QVariant::fromValue(QDBusVariant(schema));
    bus_.send(signal);
  }

 public slots:
  QDBusVariant Read(const QString& espace, const QString& cle) {
    if (espace != "org.freedesktop.appearance" || cle != "color-scheme") return QDBusVariant(0u);
    // The value is wrapped in two variants, so the reader has to unwrap both to reach the number.
    return QDBusVariant(QVariant::fromValue(QDBusVariant(schema_)));
  }

 private:
  QDBusConnection bus_;
  uint schema_;
};

TEST(PreferenceSysteme, SuitLePortailEtSesChangements) {
  BusPrive bus;
  ASSERT_TRUE(bus.pret());
  appliquerTheme(themeClair());
  FauxPortail portail(bus.connexion(QStringLiteral("portail")), 1);
  PreferenceSysteme preference(bus.connexion(QStringLiteral("application")));
  QSignalSpy changements(&preference, &PreferenceSysteme::change);
  EXPECT_FALSE(preference.sombre()) << "la palette en attendant la réponse";
  ASSERT_TRUE(changements.wait(5000));
  EXPECT_TRUE(preference.sombre());

  // This signal carries the same value under another key and is sent first. Were the key ignored,
  // it would trigger the change on its own; the check that follows the second signal expects two
  // changes in total, the initial reply included.
  portail.changer(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("accent-color"), 2);
  portail.changer(QStringLiteral("org.freedesktop.appearance"), QStringLiteral("color-scheme"), 2);
  ASSERT_TRUE(changements.wait(5000));
  EXPECT_FALSE(preference.sombre());
  EXPECT_EQ(changements.size(), 2);
  EXPECT_EQ(changements.last().at(0).toBool(), false);
}

TEST(PreferenceSysteme, SansPortailLaPaletteDecide) {
  QApplication::setPalette(paletteDe(themeSombre()));
  // No connection was ever opened under this name, so Qt returns a disconnected one and the
  // palette alone decides.
  PreferenceSysteme sombre(QDBusConnection(QStringLiteral("aucun-bus")));
  EXPECT_TRUE(sombre.sombre());
  QApplication::setPalette(paletteDe(themeClair()));
  PreferenceSysteme clair(QDBusConnection(QStringLiteral("aucun-bus")));
  EXPECT_FALSE(clair.sombre());
}

}  // namespace
}  // namespace quillax

#include "preference_systeme_test.moc"
