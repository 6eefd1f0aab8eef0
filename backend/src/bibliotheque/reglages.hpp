#pragma once

#include "base/json.hpp"

namespace quillax::reglages {

// The settings object: the thirteen keys, in their order, every value a text.
// The rows of the settings table, with the Cirrano token from the credential store.
Json lire();

// Stores the known keys of nouveaux, each brought into its domain; the Cirrano
// token goes to the credential store, an empty one clears it. The settings after.
Json ecrire(const Json& nouveaux);

}  // namespace quillax::reglages
