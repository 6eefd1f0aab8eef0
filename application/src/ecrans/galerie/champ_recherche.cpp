/*
 * A line edit that separates the user's edits from changes made by code: both update the clear
 * button, but setText from outside does not emit recherche. The icons are drawn in the palette's
 * placeholder colour, so they are made again when the palette changes.
 */
#include "ecrans/galerie/champ_recherche.hpp"

#include <QAction>
#include <QEvent>

#include "composants/icones.hpp"

namespace quillax {

ChampRecherche::ChampRecherche(QWidget* parent)
    : QLineEdit(parent), loupe_(new QAction(this)), effacer_(new QAction(this)) {
  setFixedWidth(LARGEUR);
  setPlaceholderText(QStringLiteral("Rechercher…"));
  setToolTip(QStringLiteral("Recherche dans le texte reconnu (OCR),\nla source (écran, fenêtre) et le mode."));
  setAccessibleName(QStringLiteral("Rechercher"));
  addAction(loupe_, QLineEdit::LeadingPosition);
  effacer_->setToolTip(QStringLiteral("Effacer la recherche"));
  effacer_->setVisible(false);
  addAction(effacer_, QLineEdit::TrailingPosition);
  redessinerIcones();
  // textChanged also fires for changes made by code, so the button always matches the content.
  connect(this, &QLineEdit::textChanged, this, [this](const QString& texte) { effacer_->setVisible(!texte.isEmpty()); });
  connect(this, &QLineEdit::textEdited, this, &ChampRecherche::recherche);
  connect(effacer_, &QAction::triggered, this, [this] {
    clear();
    // clear() does not emit textEdited, so without this line listeners would keep the old query.
    emit recherche(QString());
  });
}

void ChampRecherche::changeEvent(QEvent* evenement) {
  QLineEdit::changeEvent(evenement);
  if (evenement->type() == QEvent::PaletteChange) redessinerIcones();
}

void ChampRecherche::redessinerIcones() {
  const QColor couleur = palette().color(QPalette::PlaceholderText);
  loupe_->setIcon(iconeRecherche(couleur));
  effacer_->setIcon(iconeEffacer(couleur));
}

}  // namespace quillax
