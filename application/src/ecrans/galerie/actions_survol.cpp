/*
 * Draws a strip of four icon buttons and runs each click as a coroutine against the engine.
 * definirCapture sets the capture the actions work on and must come before the first click. Each
 * action reads the id, waits for the engine, then reports success or the error text through the
 * callbacks in ActionsCarte; pinning and deleting also ask for a refresh.
 */
#include "ecrans/galerie/actions_survol.hpp"

#include <QHBoxLayout>
#include <QPainter>
#include <QPointer>

#include "composants/bouton_icone.hpp"
#include "composants/icones.hpp"
#include "moteur/api.hpp"

namespace quillax {

namespace {

// White on the dark strip whatever the theme.
QPalette paletteBlanche(QPalette palette) {
  // Only the button text role changes; the rest of the button's palette is kept.
  palette.setColor(QPalette::ButtonText, Qt::white);
  return palette;
}

}  // namespace

ActionsSurvol::ActionsSurvol(ApiQuillax& api, ActionsCarte actions, QWidget* parent)
    : QWidget(parent),
      api_(api),
      actions_(std::move(actions)),
      copier_(new BoutonIcone(iconeCopier, QStringLiteral("Copier"))),
      exporter_(new BoutonIcone(iconeExporter, QStringLiteral("Exporter"))),
      epingler_(new BoutonIcone(iconeEpingle, QStringLiteral("Épingler"))),
      supprimer_(new BoutonIcone(iconeSupprimer, QStringLiteral("Supprimer"))) {
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(2, 2, 2, 2);
  rangee->setSpacing(0);
  for (BoutonIcone* b : {copier_, exporter_, epingler_, supprimer_}) {
    b->setPalette(paletteBlanche(b->palette()));
    // The style sheet colours tool buttons with the theme's text: white is asked for here.
    b->setStyleSheet(QStringLiteral("QToolButton { color: white; } QToolButton:hover { background-color: rgba(255,255,255,40); }"));
    rangee->addWidget(b);
  }
  // The returned task is not kept by the handler, so a failure has to be dealt with inside the
  // coroutine: each one catches everything and turns it into a message.
  connect(copier_, &QToolButton::clicked, this, [this] { _copier(); });
  connect(exporter_, &QToolButton::clicked, this, [this] { _exporter(); });
  connect(epingler_, &QToolButton::clicked, this, [this] { _epingler(); });
  connect(supprimer_, &QToolButton::clicked, this, [this] { _supprimer(); });
}

void ActionsSurvol::definirCapture(const Capture& capture) {
  capture_ = capture;
  const QString texte = capture.epingle ? QStringLiteral("Désépingler") : QStringLiteral("Épingler");
  // The button shows only an icon, so the tooltip and the accessible name are what tell pinning
  // from unpinning; both change together with the icon.
  epingler_->setToolTip(texte);
  epingler_->setAccessibleName(texte);
  epingler_->definirIcone(capture.epingle ? iconeEpinglePleine : iconeEpingle);
}

void ActionsSurvol::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setPen(Qt::NoPen);
  // Black at 150 of 255, about 59 % opaque: the thumbnail shows through while the white icons stay
  // readable.
  peintre.setBrush(QColor(0, 0, 0, 150));
  peintre.drawRoundedRect(QRectF(rect()), 6, 6);
}

// Each action copies what it needs first: the card, and this strip with it, may be gone
// when the engine answers.
Tache<void> ActionsSurvol::_copier() {
  // This copy lives in the coroutine's frame and survives the widget. After the co_await only
  // locals may be used, in the catch block too; reading actions_ there could touch a destroyed
  // object.
  const ActionsCarte actions = actions_;
  try {
    co_await api_.copierPressePapiers(capture_.id);
    actions.informer(QStringLiteral("Copiée au presse-papiers."));
  } catch (...) {
    actions.informer(QStringLiteral("Copie impossible: ") + texteErreur(std::current_exception()));
  }
}

Tache<void> ActionsSurvol::_exporter() {
  const ActionsCarte actions = actions_;
  try {
    // The engine answers with the path of the exported file, which goes into the message.
    const QString chemin = co_await api_.exporter(capture_.id);
    actions.informer(QStringLiteral("Exportée: ") + chemin);
  } catch (...) {
    actions.informer(QStringLiteral("Export impossible: ") + texteErreur(std::current_exception()));
  }
}

Tache<void> ActionsSurvol::_epingler() {
  const ActionsCarte actions = actions_;
  try {
    // The same call serves pinning and unpinning. Success gives no message: the refresh is what
    // brings the new state to the screen.
    co_await api_.epingler(capture_.id);
    actions.rafraichir();
  } catch (...) {
    actions.informer(QStringLiteral("Erreur: ") + texteErreur(std::current_exception()));
  }
}

Tache<void> ActionsSurvol::_supprimer() {
  const ActionsCarte actions = actions_;
  try {
    co_await api_.supprimer(capture_.id);
    actions.informer(QStringLiteral("Capture supprimée."));
    // The listing still holds the deleted capture until it is refreshed; on failure it is left as
    // it is.
    actions.rafraichir();
  } catch (...) {
    actions.informer(QStringLiteral("Suppression impossible: ") + texteErreur(std::current_exception()));
  }
}

}  // namespace quillax
