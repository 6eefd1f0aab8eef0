/*
 * Builds push buttons whose kind is a string in the dynamic property "variante", which the style
 * can select on. Both factories set it through definirVariante. The one with an icon returns a
 * small subclass, because an icon is made in one fixed colour and has to be made again when the
 * palette changes.
 */
#include "composants/boutons.hpp"

#include <QEvent>
#include <QStyle>

#include "apparence/theme_qt.hpp"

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

QColor couleurTexte(Variante variante, const Theme& theme) {
  switch (variante) {
    case Variante::plein: return theme.surPrimaire;
    case Variante::tonal: return theme.surSecondaireConteneur;
    case Variante::contour: return theme.surSurface;
    case Variante::texte: break;
  }
  return theme.surSurfaceVariante;
}

class BoutonAvecIcone : public QPushButton {
 public:
  BoutonAvecIcone(Variante variante, const QString& texte, FabriqueIcone icone, QWidget* parent)
      : QPushButton(texte, parent), variante_(variante), icone_(icone) {
    setCursor(Qt::PointingHandCursor);
    definirVariante(this, variante);
    redessiner();
  }

 protected:
  void changeEvent(QEvent* evenement) override {
    QPushButton::changeEvent(evenement);
    // The colour is read from themeCourant() again, so the icon keeps matching the kind's text.
    if (evenement->type() == QEvent::PaletteChange) redessiner();
  }

 private:
  void redessiner() { setIcon(icone_(couleurTexte(variante_, themeCourant()))); }

  Variante variante_;
  FabriqueIcone icone_;
};

}  // namespace

QPushButton* boutonIcone(Variante variante, const QString& texte, FabriqueIcone icone, QWidget* parent) {
  return new BoutonAvecIcone(variante, texte, icone, parent);
}

QPushButton* bouton(Variante variante, const QString& texte, QWidget* parent) {
  auto* resultat = new QPushButton(texte, parent);
  resultat->setCursor(Qt::PointingHandCursor);
  definirVariante(resultat, variante);
  return resultat;
}

void definirVariante(QPushButton* bouton, Variante variante) {
  bouton->setProperty("variante", QString::fromLatin1(nom(variante)));
  // Qt does not evaluate a style sheet's property selectors again when a property changes: without
  // this pair a button already polished would keep its former look.
  bouton->style()->unpolish(bouton);
  bouton->style()->polish(bouton);
}

}  // namespace quillax
