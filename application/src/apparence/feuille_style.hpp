#pragma once

#include <QString>

#include "apparence/theme.hpp"

namespace quillax {

// The style-sheet rules of each kind of control, in the theme's colours.
QString fragmentInfobulles(const Theme& t);
QString fragmentBoutons(const Theme& t);
QString fragmentBoutonsIcones(const Theme& t);
QString fragmentChamps(const Theme& t);
QString fragmentMenus(const Theme& t);
QString fragmentDeroulants(const Theme& t);
QString fragmentCurseurs(const Theme& t);
QString fragmentBarresDefilement(const Theme& t);

// All of them, as the application's one style sheet.
QString feuilleDeStyle(const Theme& t);

}  // namespace quillax
