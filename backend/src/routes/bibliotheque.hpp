#pragma once

#include "capture/core.hpp"
#include "http/service.hpp"

namespace quillax::routes {

// Taking, importing, listing, fetching, pinning and deleting captures; settings.
void installer_bibliotheque(Service& service, capture::Noyau& noyau);

}  // namespace quillax::routes
