#pragma once

#include <ctime>
#include <filesystem>
#include <optional>
#include <string_view>

#include "http/service.hpp"

namespace quillax::routes {

// Crop, annotate, export and copy an existing capture.
void installer_edition(Service& service);

// The first free "quillax_{horodatage}.{extension}" in dossier, taken at once
// (created empty) so that two exports in the same second never share a name.
// instant: the time to name the file after, given by tests; the clock otherwise.
std::filesystem::path _nom_export(std::string_view extension, const std::filesystem::path& dossier,
                                  std::optional<std::time_t> instant = std::nullopt);

}  // namespace quillax::routes
