#pragma once

#include <QPushButton>
#include <QString>

#include "composants/icones.hpp"

namespace quillax {

// The button kinds of the theme: filled (prominent), tonal (secondary filled), outlined,
// and the small muted text button.
enum class Variante { plein, tonal, contour, texte };

QPushButton* bouton(Variante variante, const QString& texte, QWidget* parent = nullptr);
// Changes a button's kind (its "variante" property); its style follows at once.
void definirVariante(QPushButton* bouton, Variante variante);

// A button of one kind with an icon in front of its text, drawn in the kind's text colour
// and redrawn when the theme changes.
QPushButton* boutonIcone(Variante variante, const QString& texte, FabriqueIcone icone, QWidget* parent = nullptr);

}  // namespace quillax
