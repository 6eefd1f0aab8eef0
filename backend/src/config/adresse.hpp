#pragma once

#include <string>

namespace quillax::config {

// Listening address and port, from QUILLAX_HOTE and QUILLAX_PORT, read once.
// PORT() throws std::runtime_error when QUILLAX_PORT is not a whole number.
const std::string& HOTE();
int PORT();

}  // namespace quillax::config
