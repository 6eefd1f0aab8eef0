#pragma once

#include <ctime>
#include <string>

namespace quillax {

// Local date and time to the second with its UTC offset: 2026-03-29T01:15:00+01:00.
std::string horodatage_local(std::time_t instant);
std::string maintenant_local();

}  // namespace quillax
