/*
 * Waits for the picker dialog to end and turns its result code and recorded fields into one
 * optional choice.
 */
#include "ecrans/selecteur_fenetre/selecteur_fenetre.hpp"

#include <QPointer>

#include "ecrans/selecteur_fenetre/dialogue_fenetres.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

Tache<std::optional<ChoixFenetre>> choisirFenetre(ApiQuillax& api, QWidget* parent) {
  QPointer<DialogueFenetres> dialogue(new DialogueFenetres(api, parent));
  const int code = co_await attendreDialogue(dialogue);
  // Gone with its parent: no choice was made.
  if (!dialogue) co_return std::nullopt;
  // Both results are copied out before the dialog is scheduled for deletion.
  const std::optional<Fenetre> choix = dialogue->choix();
  const bool surLeBureau = dialogue->surLeBureau();
  dialogue->deleteLater();
  if (code != QDialog::Accepted || (!choix && !surLeBureau)) co_return std::nullopt;
  // An empty choix here means that surLeBureau was set.
  co_return ChoixFenetre{choix};
}

}  // namespace quillax
