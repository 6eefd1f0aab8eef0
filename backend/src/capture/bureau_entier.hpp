#pragma once

#include <vector>

#include "capture/saisisseur.hpp"

namespace quillax::capture {

// A grabber's monitor list from its displays: the box around them all first,
// then the displays in the given order; nothing without displays.
std::vector<Zone> avec_bureau_entier(std::vector<Zone> ecrans);

}  // namespace quillax::capture
