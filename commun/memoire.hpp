#pragma once

#include <cstddef>

namespace quillax {

// Asks for huge pages behind a fresh buffer, before it is first written, where the system
// allows it. A fault per 4 KB page made filling the 33 MB of a 4K capture cost several times
// the copy itself; with 2 MB pages it costs a few milliseconds. Elsewhere it does nothing.
void grandes_pages(void* debut, std::size_t taille);

// Freed buffers of several megabytes go straight back to the system. Left to itself, glibc
// raises its mmap threshold once the first of them is freed and serves the next ones from a
// heap that fragments and grows for good over a long session. Called first thing in main.
void rendre_grands_blocs();

}  // namespace quillax
