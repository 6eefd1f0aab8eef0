/*
 * Keeps the function that makes its icon rather than a finished icon, so the icon can be made
 * again when the palette or the function changes.
 */
#include "composants/bouton_icone.hpp"

#include <QEvent>

namespace quillax {

namespace {

constexpr int COTE = 32;
constexpr int COTE_ICONE = 18;

}  // namespace

BoutonIcone::BoutonIcone(FabriqueIcone icone, const QString& infobulle, QWidget* parent)
    : QToolButton(parent), icone_(icone) {
  setToolTip(infobulle);
  setAccessibleName(infobulle);
  setAutoRaise(true);
  setCursor(Qt::PointingHandCursor);
  setFixedSize(COTE, COTE);
  setIconSize(QSize(COTE_ICONE, COTE_ICONE));
  setProperty("variante", QStringLiteral("icone"));
  redessinerIcone();
}

void BoutonIcone::definirIcone(FabriqueIcone icone) {
  icone_ = icone;
  redessinerIcone();
}

void BoutonIcone::changeEvent(QEvent* evenement) {
  QToolButton::changeEvent(evenement);
  // The colour is handed over when the icon is made, so a new palette needs a new icon.
  if (evenement->type() == QEvent::PaletteChange) redessinerIcone();
}

void BoutonIcone::redessinerIcone() { setIcon(icone_(palette().color(QPalette::ButtonText))); }

}  // namespace quillax
