#pragma once

#include <cstddef>
#include <optional>

#include "capture/saisisseur.hpp"

namespace quillax::capture {

// Size of the segment shared with the X server; larger zones go through it in bands.
inline constexpr std::size_t TAILLE_BANDE = std::size_t{2} << 20;

// The zone of the root window, which must lie inside it, through memory
// shared with the X server; nothing when the server cannot share memory with
// this process (no extension, remote server, refusal).
//
// In a fresh segment the server and this process take a page fault on every
// 4 KiB, and on a virtual machine such faults cost far more than the copy
// itself: a fresh segment as large as a 4K screen made the grab twenty times
// slower. So one small segment, attached on a connection of its own, is kept
// for the next grab and the zone travels through it band by band. A grab that
// finds it in use by another thread takes a fresh one.
std::optional<Saisie> saisir_partage(const Zone& zone);

}  // namespace quillax::capture
