/*
 * Measures and paints a text on a rounded block, either as a widget or straight onto another
 * widget's painter. The widget uses the same static functions as outside callers: sizeHint()
 * relies on taille() and paintEvent() on peindre(), both with the font of police(), so the
 * measured size fits what is drawn.
 */
#include "composants/chip_technique.hpp"

#include <QFontMetrics>
#include <QPainter>

#include "apparence/theme.hpp"

namespace quillax {

namespace {

constexpr int MARGE_COTES = 6;
constexpr int MARGE_HAUT_BAS = 2;

}  // namespace

ChipTechnique::ChipTechnique(const QString& texte, std::optional<QColor> fond, QWidget* parent)
    : QWidget(parent), texte_(texte), fond_(std::move(fond)) {
  setFont(police());
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

QFont ChipTechnique::police() { return policeMono(11); }

QSize ChipTechnique::taille(const QString& texte) {
  const QFontMetrics mesure(police());
  // A text 40 wide and 13 high gives 52 by 17; peindre() takes the same margins off again.
  return {mesure.horizontalAdvance(texte) + 2 * MARGE_COTES, mesure.height() + 2 * MARGE_HAUT_BAS};
}

void ChipTechnique::peindre(QPainter& peintre, const QRect& cadre, const QString& texte, const QColor& fond,
                            const QColor& couleurTexte) {
  // The painter is the caller's and may draw more afterwards, so its state is restored at the end.
  peintre.save();
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setPen(Qt::NoPen);
  peintre.setBrush(fond);
  peintre.drawRoundedRect(QRectF(cadre), 4, 4);
  peintre.setFont(police());
  peintre.setPen(couleurTexte);
  peintre.drawText(cadre.adjusted(MARGE_COTES, MARGE_HAUT_BAS, -MARGE_COTES, -MARGE_HAUT_BAS), Qt::AlignCenter, texte);
  peintre.restore();
}

void ChipTechnique::definirTexte(const QString& texte) {
  if (texte == texte_) return;
  texte_ = texte;
  // The size hint depends on the text, so the layout has to ask for it again.
  updateGeometry();
  update();
}

QColor ChipTechnique::couleurTexte() const { return attenuee(palette().color(QPalette::WindowText), 0.75); }

QColor ChipTechnique::couleurFond() const {
  return fond_ ? *fond_ : attenuee(palette().color(QPalette::WindowText), 0.07);
}

QSize ChipTechnique::sizeHint() const { return taille(texte_); }

void ChipTechnique::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peindre(peintre, rect(), texte_, couleurFond(), couleurTexte());
}

}  // namespace quillax
