#pragma once

#include "capture/core.hpp"
#include "http/service.hpp"

namespace quillax::routes {

// The scrolling capture's session: start on an area, step, thumbnail, finish, cancel.
void installer_defilement(Service& service, capture::Noyau& noyau);

}  // namespace quillax::routes
