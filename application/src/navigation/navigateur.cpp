/*
 * Stacks screens over a root page and carries an answer from each closed screen back to its
 * opener. _empiler stores a promise per screen in attentes_; fermer, the screen's own destruction
 * or the navigator's end takes it out and keeps it through tenirPlusTard. Whoever removes the
 * entry answers it, so no opener is answered twice. remplacer hands the entry on to the new screen
 * instead.
 */
#include "navigation/navigateur.hpp"

#include <QCoreApplication>
#include <QTimer>
#include <algorithm>

#include "navigation/barre_notification.hpp"

namespace quillax {

namespace {

constexpr int MARGE_NOTIFICATION = 16;
constexpr int LARGEUR_MAX_NOTIFICATION = 640;

}  // namespace

void tenirPlusTard(Promesse<std::any> promesse, std::any valeur) {
  // Waits for the next turn of the event loop, so the opener does not resume in the middle of a
  // stack change. The timer hangs on the application, not the navigator, and so still fires after
  // the navigator is gone.
  QTimer::singleShot(0, QCoreApplication::instance(),
                     [promesse, valeur = std::move(valeur)]() mutable { promesse.tenir(std::move(valeur)); });
}

Navigateur::Navigateur(QWidget* racine, QWidget* parent)
    : QWidget(parent), pile_(new QStackedLayout(this)), notification_(new BarreNotification(this)) {
  pile_->setContentsMargins(0, 0, 0, 0);
  pile_->addWidget(racine);
}

Navigateur::~Navigateur() {
  // The screens die with the stack: their openers hear nothing more than that.
  for (Attente& attente : std::exchange(attentes_, {})) {
    // Child widgets are destroyed after this body has run; their destroyed signal must not reach
    // _oublier on a navigator whose members are gone.
    disconnect(attente.ecran, nullptr, this, nullptr);
    tenirPlusTard(attente.reponse, {});
  }
}

Tache<std::any> Navigateur::_empiler(QWidget* ecran) {
  Promesse<std::any> reponse;
  attentes_.push_back({ecran, reponse});
  // Covers a screen deleted without fermer: its opener gets an empty answer instead of waiting
  // forever.
  connect(ecran, &QObject::destroyed, this, [this, ecran] { _oublier(ecran); });
  pile_->addWidget(ecran);
  pile_->setCurrentWidget(ecran);
  notification_->raise();
  emit arrive(ecran);
  return reponse.tache();
}

Tache<void> Navigateur::empiler(QWidget* ecran) { co_await _empiler(ecran); }

std::optional<Promesse<std::any>> Navigateur::_retirerAttente(QWidget* ecran) {
  auto attente = std::find_if(attentes_.begin(), attentes_.end(), [ecran](const Attente& a) { return a.ecran == ecran; });
  if (attente == attentes_.end()) return std::nullopt;
  Promesse<std::any> reponse = attente->reponse;
  attentes_.erase(attente);
  // The screen is about to be deleted or is being destroyed; its signal has nothing left to report
  // here.
  disconnect(ecran, nullptr, this, nullptr);
  return reponse;
}

void Navigateur::_oublier(QWidget* ecran) {
  if (auto reponse = _retirerAttente(ecran)) tenirPlusTard(*reponse, {});
}

void Navigateur::fermer(QWidget* ecran, std::any reponse) {
  // Index 0 is the root and -1 a screen not in the stack, so closing the same screen twice does
  // nothing the second time.
  if (!ecran || pile_->indexOf(ecran) <= 0) return;
  pile_->removeWidget(ecran);
  pile_->setCurrentIndex(pile_->count() - 1);
  ecran->deleteLater();
  if (auto attente = _retirerAttente(ecran)) tenirPlusTard(*attente, std::move(reponse));
}

// The new screen takes the old one's place: with ancien at 2, nouveau is inserted at 2, ancien
// moves to 3 and is removed. The opener's promise passes to nouveau, so it goes on waiting. If
// ancien is the root or not in the stack, nouveau is not added.
void Navigateur::remplacer(QWidget* ancien, QWidget* nouveau) {
  const int index = pile_->indexOf(ancien);
  if (index <= 0) return;
  const bool courant = pile_->currentWidget() == ancien;
  pile_->insertWidget(index, nouveau);
  pile_->removeWidget(ancien);
  if (courant) pile_->setCurrentWidget(nouveau);
  if (auto attente = _retirerAttente(ancien)) {
    attentes_.push_back({nouveau, *attente});
    connect(nouveau, &QObject::destroyed, this, [this, nouveau] { _oublier(nouveau); });
  }
  ancien->deleteLater();
  notification_->raise();
  emit arrive(nouveau);
}

void Navigateur::depiler() {
  if (pile_->count() > 1) fermer(pile_->widget(pile_->count() - 1));
}

QWidget* Navigateur::pageCourante() const { return pile_->currentWidget(); }

int Navigateur::profondeur() const { return pile_->count(); }

bool Navigateur::travailNonEnregistre() const {
  for (int i = 0; i < pile_->count(); ++i)
    if (auto* garde = dynamic_cast<const GardeFin*>(pile_->widget(i)); garde && garde->travailNonEnregistre()) return true;
  return false;
}

Tache<bool> Navigateur::accepterFin(bool demander) {
  QPointer<Navigateur> vivant(this);
  QList<QPointer<QWidget>> pages;
  // The pages are listed top first through guarded pointers, because the stack can change while a
  // page is being asked. One deleted meanwhile reads as null and is skipped.
  for (int i = pile_->count() - 1; i >= 0; --i) pages << pile_->widget(i);
  const QPointer<QWidget> dessus = pile_->currentWidget();
  for (const QPointer<QWidget>& page : pages) {
    auto* garde = dynamic_cast<GardeFin*>(page.data());
    if (!garde || !garde->travailNonEnregistre()) continue;
    pile_->setCurrentWidget(page);
    const bool accepte = co_await garde->accepterFin(demander);
    if (!vivant) co_return false;
    if (!accepte) {
      // A refusal brings back the page that was shown before the questions began, if it still
      // exists.
      if (dessus) pile_->setCurrentWidget(dessus);
      co_return false;
    }
  }
  co_return true;
}

void Navigateur::informer(const QString& message, std::chrono::milliseconds duree) {
  notification_->montrer(message, duree);
  // The height depends on the message, so placing comes after montrer.
  placerNotification();
  emit informe(message);
}

void Navigateur::effacerNotifications() { notification_->effacer(); }

QString Navigateur::notificationAffichee() const { return notification_->isHidden() ? QString() : notification_->texte(); }

Navigateur* Navigateur::de(const QWidget* widget) {
  for (const QWidget* w = widget; w; w = w->parentWidget())
    if (auto* navigateur = qobject_cast<const Navigateur*>(w)) return const_cast<Navigateur*>(navigateur);
  return navigateurCle().navigateur();
}

void Navigateur::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  placerNotification();
}

void Navigateur::placerNotification() {
  // A width of 1000 gives 640 at x = 180; a width of 600 gives 568 at x = 16.
  const int largeur = std::min(width() - 2 * MARGE_NOTIFICATION, LARGEUR_MAX_NOTIFICATION);
  const int hauteur = notification_->heightForWidth(largeur);
  notification_->setGeometry((width() - largeur) / 2, height() - MARGE_NOTIFICATION - hauteur, largeur, hauteur);
}

CleNavigateur& navigateurCle() {
  static CleNavigateur cle;
  return cle;
}

}  // namespace quillax
