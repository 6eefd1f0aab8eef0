#pragma once

#include "http/service.hpp"

namespace quillax::routes {

// Taking, importing, listing, fetching, pinning and deleting captures; settings.
void installer_bibliotheque(Service& service);

}  // namespace quillax::routes
