#pragma once

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <map>
#include <optional>
#include <vector>

#include "plateforme/raccourcis_globaux.hpp"

namespace quillax {

// The keys the desktop gave Quillax's shortcuts through its portal, application-wide, for
// the screens that name them.
class DeclencheursBureau : public QObject {
  Q_OBJECT

 public:
  // Nothing until the desktop has listed the shortcuts; then, by shortcut name, the keys it
  // assigned ("Meta+Alt+1"), empty for a shortcut it left without keys.
  const std::optional<std::map<QString, QString>>& declencheurs() const { return declencheurs_; }
  void definir(std::optional<std::map<QString, QString>> declencheurs);

 signals:
  void change();

 private:
  std::optional<std::map<QString, QString>> declencheurs_;
};

DeclencheursBureau& declencheursBureau();

// The name and description a digit's capture shortcut is registered under with the portal.
struct NomRaccourci {
  QString nom;
  QString description;
};
// 1 "capture-ecran", 2 "capture-zone", 3 "capture-fenetre", 4 "texte-zone", 5 "capture-defilement";
// nothing for another digit.
std::optional<NomRaccourci> nomRaccourciPortail(int chiffre);

// Wayland: the desktop's GlobalShortcuts portal binds the shortcuts, under Quillax's names,
// with Alt+Super and the digit as the preferred keys; the desktop decides the keys and says
// which (declencheursBureau). The shortcuts registered in one turn of the event loop go in
// one session. Where the portal lacks the interface, nothing registers and the log says so.
class RaccourcisPortail : public QObject, public RaccourcisGlobaux {
  Q_OBJECT

 public:
  explicit RaccourcisPortail(QDBusConnection bus);
  ~RaccourcisPortail() override;

  // False once the portal has answered that it has no global shortcuts.
  bool disponible() const override { return disponible_; }
  // True when the shortcut is asked of the desktop; its keys come later.
  bool enregistrer(int chiffre, std::function<void()> action) override;
  void toutRetirer() override;

 private slots:
  void _surActivation(const QDBusMessage& message);
  void _surChangement(const QDBusMessage& message);

 private:
  struct Enregistre {
    int chiffre;
    NomRaccourci nom;
    std::function<void()> action;
  };

  // The shortcuts as the portal takes them: a(sa{sv}).
  QVariant _listeDBus() const;
  void _ouvrirSession();
  void _lier();
  void _publier(const QVariant& raccourcis);
  void _echec(const QString& etape, const QString& erreur);

  QDBusConnection bus_;
  std::vector<Enregistre> raccourcis_;
  bool prevu_ = false;
  bool disponible_ = true;
  // Counts the sessions asked: the answer of one given up comes in late and is dropped.
  int generation_ = 0;
  QString session_;
};

}  // namespace quillax
