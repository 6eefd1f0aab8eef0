#pragma once

#include "capture/core.hpp"

namespace quillax::capture {

// The capture core of this process, with the adapter of the running system,
// chosen on first use.
Noyau& noyau();

}  // namespace quillax::capture
