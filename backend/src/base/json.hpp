#pragma once

#include <nlohmann/json.hpp>

namespace quillax {

// Member order is part of the wire format (records, settings): keep insertion order.
using Json = nlohmann::ordered_json;

}  // namespace quillax
