#pragma once

#include <chrono>
#include <optional>

#include "capture/saisisseur.hpp"

namespace quillax::capture {

// How long a shared segment stays attached after its last grab.
inline constexpr std::chrono::seconds GARDE_SEGMENT{30};

// The zone of the root window, which must lie inside it, through a segment of
// memory shared with the X server; nothing when the server cannot share memory
// with this process (no extension, remote server, refusal).
//
// In a fresh segment the server and this process fault on every 4 KiB page,
// which on a 4K screen costs a hundred times the copy itself. So one segment
// stays attached, on a connection of its own, between grabs that follow each
// other; it is let go GARDE_SEGMENT after the last one. A grab that finds it in
// use by another thread takes a fresh segment.
std::optional<Saisie> saisir_partage(const Zone& zone);

}  // namespace quillax::capture
