#pragma once

#include <QString>
#include <optional>

namespace quillax {

// The self-test mode: QUILLAX_AUTOTEST when it and QUILLAX_DONNEES are both set and not empty.
std::optional<QString> autotest();

}  // namespace quillax
