#include "composants/bloc_message.hpp"

#include <QBoxLayout>
#include <QPainter>

#include "apparence/theme.hpp"

namespace quillax {

namespace {

constexpr int LARGEUR_LISERE = 3;
// A long message reads in a few lines of this width rather than in a narrow column.
constexpr int LARGEUR_TEXTE_CENTRE = 460;

}  // namespace

BlocMessage::BlocMessage(QWidget* parent) : QLabel(parent) {
  setWordWrap(true);
  setContentsMargins(LARGEUR_LISERE + 12, 10, 12, 10);
  setTextInteractionFlags(Qt::TextSelectableByMouse);
}

void BlocMessage::paintEvent(QPaintEvent* evenement) {
  {
    QPainter peintre(this);
    peintre.fillRect(rect(), attenuee(palette().color(QPalette::WindowText), 0.05));
    peintre.fillRect(QRect(0, 0, LARGEUR_LISERE, height()), ROUGE_ERREUR);
  }
  QLabel::paintEvent(evenement);
}

QLabel* texteCentre(const QString& texte) {
  auto* label = new QLabel(texte);
  label->setAlignment(Qt::AlignCenter);
  label->setWordWrap(true);
  label->setTextInteractionFlags(Qt::TextSelectableByMouse);
  // Wider than its own hint, up to its maximum; the height still follows the width.
  QSizePolicy politique(QSizePolicy::Expanding, QSizePolicy::Preferred);
  politique.setHeightForWidth(true);
  label->setSizePolicy(politique);
  label->setMaximumWidth(LARGEUR_TEXTE_CENTRE);
  return label;
}

QWidget* pageCentree(QWidget* contenu) {
  auto* page = new QWidget;
  auto* rangee = new QHBoxLayout;
  rangee->addStretch(0);
  rangee->addWidget(contenu, 1);
  rangee->addStretch(0);
  auto* pile = new QVBoxLayout(page);
  pile->addStretch(1);
  pile->addLayout(rangee);
  pile->addStretch(1);
  return page;
}

}  // namespace quillax
