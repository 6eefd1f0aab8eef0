#include "composants/bloc_message.hpp"

#include <QPainter>

#include "theme.hpp"

namespace quillax {

namespace {

constexpr int LARGEUR_LISERE = 3;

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

}  // namespace quillax
