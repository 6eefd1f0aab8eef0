#pragma once

#include <string_view>

namespace quillax::config {

enum class Systeme { MacOS, Windows, Autre };
Systeme systeme_courant();
std::string_view plateforme();  // "darwin", "win32" or "linux"

}  // namespace quillax::config
