#pragma once

#include "http/service.hpp"

namespace quillax::routes {

// Text recognition, image analysis and cloud upload of one capture.
void installer_integrations(Service& service);

}  // namespace quillax::routes
