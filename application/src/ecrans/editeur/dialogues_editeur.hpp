#pragma once

#include <QString>
#include <optional>

#include "noyau/tache.hpp"

class QTextEdit;
class QWidget;

namespace quillax {

// The text dialog: "Ajouter un texte", or "Modifier le texte" with `initial` in its field.
// The field's text on "Valider" (or Ctrl+Enter), nothing on "Annuler" or when dismissed.
Tache<std::optional<QString>> _demanderTexte(QWidget* parent, std::optional<QString> initial = std::nullopt);

// Sets the line height of all of `texte` to `pourcent` of the font's.
void definirInterligne(QTextEdit* texte, int pourcent);

enum class ReponseQuitter { rester, ignorer, enregistrer };

// The question asked when leaving with unsaved annotations; dismissing it is "rester".
// What to do with unsaved annotations when leaving the editor, or when ending Quillax (its
// first answer then reads "Annuler").
enum class Depart { editeur, application };
Tache<ReponseQuitter> demanderQuitter(QWidget* parent, Depart depart = Depart::editeur);

// The red question before deleting a capture; yes on "Supprimer", no otherwise.
Tache<bool> demanderSuppression(QWidget* parent);

// The save-file dialog opened in `dossier`, suggesting `nom`, with one file type `type`; the
// chosen path, or nothing when cancelled.
Tache<std::optional<QString>> demanderCheminExport(QWidget* parent, const QString& nom, const QString& type,
                                                   const QString& dossier);

}  // namespace quillax
