#include "composants/chip_technique.hpp"

#include <QFontMetrics>
#include <QPainter>

#include "theme.hpp"

namespace quillax {

namespace {

constexpr int MARGE_COTES = 6;
constexpr int MARGE_HAUT_BAS = 2;

}  // namespace

ChipTechnique::ChipTechnique(const QString& texte, std::optional<QColor> fond, QWidget* parent)
    : QWidget(parent), texte_(texte), fond_(std::move(fond)) {
  setFont(policeMono(11));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
}

void ChipTechnique::definirTexte(const QString& texte) {
  if (texte == texte_) return;
  texte_ = texte;
  updateGeometry();
  update();
}

QColor ChipTechnique::couleurTexte() const { return attenuee(palette().color(QPalette::WindowText), 0.75); }

QColor ChipTechnique::couleurFond() const {
  return fond_ ? *fond_ : attenuee(palette().color(QPalette::WindowText), 0.07);
}

QSize ChipTechnique::sizeHint() const {
  const QFontMetrics mesure(font());
  return {mesure.horizontalAdvance(texte_) + 2 * MARGE_COTES, mesure.height() + 2 * MARGE_HAUT_BAS};
}

void ChipTechnique::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setPen(Qt::NoPen);
  peintre.setBrush(couleurFond());
  peintre.drawRoundedRect(QRectF(rect()), 4, 4);
  peintre.setPen(couleurTexte());
  peintre.drawText(rect().adjusted(MARGE_COTES, MARGE_HAUT_BAS, -MARGE_COTES, -MARGE_HAUT_BAS), Qt::AlignCenter,
                   texte_);
}

}  // namespace quillax
