/*
 * Draws a short message in a rounded box and hides it when a single-shot timer runs out. The owner
 * sets the geometry, asking heightForWidth after montrer since the height follows the text.
 */
#include "navigation/barre_notification.hpp"

#include <QPainter>

#include "apparence/theme_qt.hpp"

namespace quillax {

namespace {

constexpr int MARGE_COTES = 16;
constexpr int MARGE_HAUT_BAS = 12;
constexpr auto ALIGNEMENT = Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap;

}  // namespace

BarreNotification::BarreNotification(QWidget* parent) : QWidget(parent) {
  minuteur_.setSingleShot(true);
  connect(&minuteur_, &QTimer::timeout, this, &BarreNotification::effacer);
  hide();
}

void BarreNotification::montrer(const QString& message, std::chrono::milliseconds duree) {
  texte_ = message;
  show();
  raise();
  update();
  // Restarts a running timer, so a new message gets its full duration.
  minuteur_.start(duree);
}

void BarreNotification::effacer() {
  minuteur_.stop();
  texte_.clear();
  hide();
}

QRect BarreNotification::zoneTexte(const QRect& cadre) const {
  return cadre.adjusted(MARGE_COTES, MARGE_HAUT_BAS, -MARGE_COTES, -MARGE_HAUT_BAS);
}

int BarreNotification::heightForWidth(int largeur) const {
  // The height of 10000 leaves wrapping free to decide. zoneTexte and the flags are those of
  // paintEvent, so the measure matches the drawing: text 20 high gives 20 + 24 = 44.
  const QRect texte = fontMetrics().boundingRect(zoneTexte(QRect(0, 0, largeur, 10000)), ALIGNEMENT, texte_);
  return texte.height() + 2 * MARGE_HAUT_BAS;
}

void BarreNotification::paintEvent(QPaintEvent*) {
  const Theme& theme = themeCourant();
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setPen(Qt::NoPen);
  peintre.setBrush(theme.notificationFond);
  peintre.drawRoundedRect(QRectF(rect()), 6, 6);
  peintre.setPen(theme.notificationTexte);
  peintre.drawText(zoneTexte(rect()), ALIGNEMENT, texte_);
}

}  // namespace quillax
