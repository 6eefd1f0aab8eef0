#include "composants/boutons.hpp"

#include <QStyle>

namespace quillax {

namespace {

const char* nom(Variante variante) {
  switch (variante) {
    case Variante::plein: return "plein";
    case Variante::tonal: return "tonal";
    case Variante::contour: return "contour";
    case Variante::texte: break;
  }
  return "texte";
}

}  // namespace

QPushButton* bouton(Variante variante, const QString& texte, QWidget* parent) {
  auto* resultat = new QPushButton(texte, parent);
  resultat->setCursor(Qt::PointingHandCursor);
  definirVariante(resultat, variante);
  return resultat;
}

void definirVariante(QPushButton* bouton, Variante variante) {
  bouton->setProperty("variante", QString::fromLatin1(nom(variante)));
  bouton->style()->unpolish(bouton);
  bouton->style()->polish(bouton);
}

}  // namespace quillax
