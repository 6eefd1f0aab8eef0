#pragma once

#include <QPalette>
#include <QString>

#include "apparence/feuille_style.hpp"
#include "apparence/theme.hpp"

namespace quillax {

inline constexpr int DELAI_INFOBULLE_MS = 500;

// The theme last applied to the application (the light one before any).
const Theme& themeCourant();

// Gives the whole application the theme's palette, faces and component styles; every
// widget repaints with it at once.
void appliquerTheme(const Theme& theme);

QPalette paletteDe(const Theme& theme);

}  // namespace quillax
