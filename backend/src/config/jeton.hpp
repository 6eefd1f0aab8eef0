#pragma once

#include <string>

namespace quillax::config {

// The local access token; the token file is created on first use and read on every call.
std::string jeton_local();

}  // namespace quillax::config
