/*
 * Displays one shortcut as a static line and rebuilds it whenever the desktop's triggers change.
 * Outside Wayland the given text is shown without a subtitle.
 */
#include "ecrans/reglages/ligne_raccourci.hpp"

#include <QVBoxLayout>

#include "ecrans/commun/lignes_reglages.hpp"
#include "plateforme/raccourcis_portail.hpp"

namespace quillax {

LigneRaccourci::LigneRaccourci(const QString& libelle, const QString& nom, const QString& commande, Bureau bureau,
                               QWidget* parent)
    : QWidget(parent), libelle_(libelle), nom_(nom), commande_(commande), bureau_(bureau) {
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  _construire();
  connect(&declencheursBureau(), &DeclencheursBureau::change, this, &LigneRaccourci::_construire);
}

void LigneRaccourci::_construire() {
  QString texte = commande_;
  QString sousTitre;
  if (bureau_ == Bureau::Wayland) {
    sousTitre = SOUS_TITRE_COMMANDE;
    if (const auto& declencheurs = declencheursBureau().declencheurs()) {
      // Without a trigger list, or with this name absent from it, the command stays; an entry that
      // is present but empty means no key was assigned.
      const auto trouve = declencheurs->find(nom_);
      if (trouve != declencheurs->end()) {
        texte = trouve->second.isEmpty() ? QStringLiteral("aucune touche") : trouve->second;
        sousTitre = trouve->second.isEmpty() ? SOUS_TITRE_SANS_TOUCHE : SOUS_TITRE_PORTAIL;
      }
    }
  }
  // The old line goes first, so the layout holds one at a time; on the first call the pointer is
  // null.
  delete contenu_;
  contenu_ = ligneStatique(libelle_, texte, sousTitre);
  layout()->addWidget(contenu_);
}

}  // namespace quillax
