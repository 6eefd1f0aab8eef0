#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>

namespace quillax {

// Whether the desktop prefers a dark appearance, and its changes. On Linux the desktop
// portal's "color-scheme" says so over D-Bus; without a portal, or where it states no
// preference, the lightness of the system palette found at start decides.
class PreferenceSysteme : public QObject {
  Q_OBJECT

 public:
  explicit PreferenceSysteme(const QDBusConnection& bus, QObject* parent = nullptr);

  bool sombre() const { return sombre_; }

 signals:
  void change(bool sombre);

 private slots:
  void surReglageChange(const QDBusMessage& message);

 private:
  void appliquer(const QVariant& valeur);

  bool selonPalette_;
  bool sombre_;
};

// The application-wide preference, read on the session bus.
PreferenceSysteme& preferenceSysteme();

}  // namespace quillax
