/*
 * Stacks full-window screens over a root page and floats a notification bar above them. empiler
 * records a promise beside each screen it adds, and depiler keeps that promise once the screen is
 * off, which is how the opener learns of the closing. The bar is no page of the stack, so it is
 * raised after each push and placed by hand on resizing.
 */
#include "navigateur.hpp"

#include <algorithm>

#include "composants/barre_notification.hpp"

namespace quillax {

namespace {

constexpr int MARGE_NOTIFICATION = 16;
constexpr int LARGEUR_MAX_NOTIFICATION = 640;

}  // namespace

Navigateur::Navigateur(QWidget* racine, QWidget* parent)
    : QWidget(parent), pile_(new QStackedLayout(this)), notification_(new BarreNotification(this)) {
  pile_->setContentsMargins(0, 0, 0, 0);
  pile_->addWidget(racine);
}

Tache<void> Navigateur::empiler(QWidget* ecran) {
  Promesse<void> fermeture;
  attentes_.emplace_back(ecran, fermeture);
  pile_->addWidget(ecran);
  pile_->setCurrentWidget(ecran);
  notification_->raise();
  return fermeture.tache();
}

void Navigateur::depiler() {
  // The last remaining page is the root, which must stay.
  if (pile_->count() <= 1) return;
  QWidget* haut = pile_->widget(pile_->count() - 1);
  pile_->removeWidget(haut);
  pile_->setCurrentIndex(pile_->count() - 1);
  haut->deleteLater();
  auto attente = std::find_if(attentes_.begin(), attentes_.end(), [haut](const auto& a) { return a.first == haut; });
  if (attente == attentes_.end()) return;
  Promesse<void> fermeture = attente->second;
  // Erased before the promise is kept: code resumed by it may push another screen and change
  // attentes_.
  attentes_.erase(attente);
  fermeture.tenir();
}

QWidget* Navigateur::pageCourante() const { return pile_->currentWidget(); }

int Navigateur::profondeur() const { return pile_->count(); }

void Navigateur::informer(const QString& message, std::chrono::milliseconds duree) {
  notification_->montrer(message, duree);
  // Placed after the text is set, because the bar's height depends on it.
  placerNotification();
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
  // A width of 800 gives min(768, 640) = 640 at x = 80; a width of 400 gives 368 at x = 16.
  const int largeur = std::min(width() - 2 * MARGE_NOTIFICATION, LARGEUR_MAX_NOTIFICATION);
  const int hauteur = notification_->heightForWidth(largeur);
  notification_->setGeometry((width() - largeur) / 2, height() - MARGE_NOTIFICATION - hauteur, largeur, hauteur);
}

CleNavigateur& navigateurCle() {
  static CleNavigateur cle;
  return cle;
}

}  // namespace quillax
