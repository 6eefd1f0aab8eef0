#pragma once

#include <filesystem>
#include <functional>

namespace quillax::windows {

// A windowed build has no standard output or error: a missing one is opened
// on the log file (appended to, every write kept), or on NUL when that fails.
// The log's path is asked for only when a stream is missing.
void remplacer_flux_manquants(const std::function<std::filesystem::path()>& journal);

}  // namespace quillax::windows
