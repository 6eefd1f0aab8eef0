#pragma once

#include "capture/core.hpp"

namespace quillax::capture {

// The capture core with the adapter of the running system, built on first
// use; the program start hands it to the routes.
Noyau& noyau_du_systeme();

}  // namespace quillax::capture
