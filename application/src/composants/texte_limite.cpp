/*
 * Wraps a text and limits its lines. Both heightForWidth and paintEvent rely on couper, with the
 * same font and line limit, so the height asked of the layout matches the lines drawn.
 */
#include "composants/texte_limite.hpp"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace quillax {

namespace {

// The lines of `texte` within `largeur`, at most `lignesMax`, the last one elided when the
// text goes on.
QStringList couper(const QString& texte, const QFont& police, int largeur, int lignesMax) {
  QTextLayout disposition(texte, police);
  disposition.beginLayout();
  QStringList lignes;
  for (QTextLine ligne = disposition.createLine(); ligne.isValid(); ligne = disposition.createLine()) {
    // The width must be set first: it decides the line's length and where the next one starts.
    ligne.setLineWidth(largeur);
    if (lignes.size() + 1 == lignesMax) {
      // The last allowed line receives all the remaining text, not just its own share, so that the
      // ellipsis appears only when something is really left over.
      lignes << QFontMetrics(police).elidedText(texte.mid(ligne.textStart()), Qt::ElideRight, largeur);
      break;
    }
    lignes << texte.mid(ligne.textStart(), ligne.textLength()).trimmed();
  }
  disposition.endLayout();
  return lignes;
}

}  // namespace

TexteLimite::TexteLimite(int lignesMax, QWidget* parent) : QWidget(parent), lignesMax_(lignesMax) {
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
}

void TexteLimite::definirTexte(const QString& texte) {
  texte_ = texte;
  // A new text can change the number of lines, so the layout must ask again; update() covers the
  // case where the size stays the same.
  updateGeometry();
  update();
}

QSize TexteLimite::sizeHint() const {
  const QFontMetrics mesure(font());
  // Caps the preferred width at 260; a longer text wraps, and heightForWidth gives its real
  // height.
  return {std::min(mesure.horizontalAdvance(texte_), 260), mesure.lineSpacing()};
}

int TexteLimite::heightForWidth(int largeur) const {
  return static_cast<int>(couper(texte_, font(), std::max(largeur, 1), lignesMax_).size()) *
         QFontMetrics(font()).lineSpacing();
}

void TexteLimite::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setPen(palette().color(foregroundRole()));
  const int pas = QFontMetrics(font()).lineSpacing();
  int y = 0;
  for (const QString& ligne : couper(texte_, font(), width(), lignesMax_)) {
    peintre.drawText(QRect(0, y, width(), pas), Qt::AlignLeft | Qt::AlignVCenter, ligne);
    y += pas;
  }
}

}  // namespace quillax
