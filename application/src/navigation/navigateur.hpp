#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>
#include <any>
#include <chrono>
#include <optional>
#include <utility>
#include <vector>

#include "noyau/tache.hpp"

namespace quillax {

class BarreNotification;

inline constexpr std::chrono::milliseconds DUREE_NOTIFICATION{4000};

// A screen holding work that the end of the application would lose.
class GardeFin {
 public:
  virtual ~GardeFin() = default;
  virtual bool travailNonEnregistre() const = 0;
  // Yes when the screen may go: the user saved or dropped the work. Without `demander` the
  // work is saved without a question (the desktop is ending the session and allows none).
  virtual Tache<bool> accepterFin(bool demander) = 0;
};

// The window's page stack over its root screen, with the floating notification bar. A pushed
// screen may answer its opener: the waiting task ends, from the event loop, once the screen
// has left the stack, with the screen's answer or with nothing.
class Navigateur : public QWidget {
  Q_OBJECT

 public:
  explicit Navigateur(QWidget* racine, QWidget* parent = nullptr);
  ~Navigateur() override;

  // Puts a screen on top; the answer it closes with, or nothing when it left otherwise
  // (deleted, answered with another kind, the stack gone).
  template <class T>
  Tache<std::optional<T>> empiler(QWidget* ecran) {
    const std::any reponse = co_await _empiler(ecran);
    if (const T* valeur = std::any_cast<T>(&reponse)) co_return *valeur;
    co_return std::nullopt;
  }
  // For a screen that answers nothing: ends once it has left the stack.
  Tache<void> empiler(QWidget* ecran);

  // Takes `ecran` off the stack, deletes it, and gives `reponse` to its opener.
  void fermer(QWidget* ecran, std::any reponse = {});
  // Puts `nouveau` where `ancien` stands; the opener of `ancien` now waits for `nouveau`.
  void remplacer(QWidget* ancien, QWidget* nouveau);
  // Takes the top screen off and deletes it; the root stays.
  void depiler();
  QWidget* pageCourante() const;
  int profondeur() const;

  // Some screen on the stack holds work that the end of the application would lose.
  bool travailNonEnregistre() const;
  // Asks each such screen in turn, from the top, shown while it is asked; no as soon as one
  // keeps the application running (the top screen is then shown again).
  Tache<bool> accepterFin(bool demander = true);

  // Shows a message in place of the one shown, if any.
  void informer(const QString& message, std::chrono::milliseconds duree = DUREE_NOTIFICATION);
  void effacerNotifications();
  // The message on display, empty when none is.
  QString notificationAffichee() const;

  // The navigator holding `widget`, else the attached application-wide one (or none).
  static Navigateur* de(const QWidget* widget);

 signals:
  // Each message shown, in order.
  void informe(const QString& message);
  // A screen came onto the stack, pushed or put in another's place.
  void arrive(QWidget* ecran);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  struct Attente {
    QWidget* ecran;
    Promesse<std::any> reponse;
  };

  Tache<std::any> _empiler(QWidget* ecran);
  void _oublier(QWidget* ecran);
  std::optional<Promesse<std::any>> _retirerAttente(QWidget* ecran);
  void placerNotification();

  QStackedLayout* pile_;
  BarreNotification* notification_;
  std::vector<Attente> attentes_;
};

// Settles a promise from the event loop, so that its waiter never runs inside the handler
// that settled it.
void tenirPlusTard(Promesse<std::any> promesse, std::any valeur);

// The handle on the application's page stack, attached by the root view. Steps that need it
// are skipped while nothing is attached.
class CleNavigateur {
 public:
  void attacher(Navigateur* navigateur) { navigateur_ = navigateur; }
  Navigateur* navigateur() const { return navigateur_; }

 private:
  QPointer<Navigateur> navigateur_;
};

CleNavigateur& navigateurCle();

}  // namespace quillax
