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
  if (evenement->type() == QEvent::PaletteChange || evenement->type() == QEvent::EnabledChange) redessinerIcone();
}

// Drawn in the theme's disabled text colour while disabled: the drawn icons have no disabled
// look of their own, and the style's generated one barely differs in a dark theme.
void BoutonIcone::redessinerIcone() {
  setIcon(icone_(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText)));
}

}  // namespace quillax
