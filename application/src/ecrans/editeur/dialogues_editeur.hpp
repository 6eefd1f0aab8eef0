#pragma once

#include <QString>
#include <optional>

#include "tache.hpp"

class QWidget;

namespace quillax {

// The text dialog: "Ajouter un texte", or "Modifier le texte" with `initial` in its field.
// The field's text on "Valider" (or Ctrl+Enter), nothing on "Annuler" or when dismissed.
Tache<std::optional<QString>> _demanderTexte(QWidget* parent, std::optional<QString> initial = std::nullopt);

enum class ReponseQuitter { rester, ignorer, enregistrer };

// The question asked when leaving with unsaved annotations; dismissing it is "rester".
Tache<ReponseQuitter> demanderQuitter(QWidget* parent);

}  // namespace quillax
