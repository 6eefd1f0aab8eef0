/*
 * Turns a key press into an edit on the model or a call to one of the supplied actions, and builds
 * the undo and redo tooltips. Key handling and the redo tooltip both ask retablirParCtrlY, so Y is
 * advertised under the same rule that makes it work.
 */
#include "ecrans/editeur/clavier_editeur.hpp"

#include <QKeyEvent>

namespace quillax {

bool _surTouche(ModeleEditeur& modele, const ActionsClavier& actions, const QKeyEvent* evenement) {
  // Auto-repeats count as unused, so holding Ctrl+Z undoes a single step.
  if (evenement->type() != QEvent::KeyPress || evenement->isAutoRepeat()) return false;
  const Qt::KeyboardModifiers modificateurs = evenement->modifiers();
  const bool commande = modificateurs & (Qt::ControlModifier | Qt::MetaModifier);
  switch (evenement->key()) {
    case Qt::Key_Delete:
    case Qt::Key_Backspace:
      modele.supprimerSelection();
      return true;
    case Qt::Key_Escape:
      modele.abandonner();
      return true;
    case Qt::Key_Z:
      if (!commande) return false;
      if (modificateurs & Qt::ShiftModifier) {
        modele.retablir();
      } else {
        modele.annuler();
      }
      return true;
    case Qt::Key_Y:
      if (!commande || !retablirParCtrlY(bureauCourant())) return false;
      modele.retablir();
      return true;
    case Qt::Key_C:
      // With an object selected the key is left unused, for another handler to take.
      if (!commande || modele.selection()) return false;
      // The shortcut counts as used even when no action was supplied.
      if (actions.copier) actions.copier();
      return true;
    case Qt::Key_S:
      if (!commande) return false;
      if (actions.enregistrer) actions.enregistrer();
      return true;
    default:
      return false;
  }
}

QString _bulleAnnuler(Bureau bureau) {
  return QStringLiteral("Annuler (") + raccourciCommande(bureau, QStringLiteral("Z")) + QStringLiteral(")");
}

QString _bulleRetablir(Bureau bureau) {
  QString bulle = QStringLiteral("Rétablir (") + raccourciCommande(bureau, QStringLiteral("Z"), true);
  if (retablirParCtrlY(bureau)) bulle += QStringLiteral(" ou ") + raccourciCommande(bureau, QStringLiteral("Y"));
  return bulle + QStringLiteral(")");
}

}  // namespace quillax
