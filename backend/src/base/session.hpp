#pragma once

namespace quillax {

// The desktop session is Wayland: WAYLAND_DISPLAY is set and not empty.
bool _wayland();

}  // namespace quillax
