#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace quillax {

// Asks for huge pages behind a fresh buffer, before it is first written, where the system
// allows it. A fault per 4 KB page made filling the 33 MB of a 4K capture cost several times
// the copy itself; with 2 MB pages it costs a few milliseconds. Elsewhere it does nothing.
void grandes_pages(void* debut, std::size_t taille);

// An empty buffer with room for at least `capacite` bytes: the one handed back last when it
// is large enough, else a new one. Fresh memory is not always cheap: in a virtual machine
// whose host takes back the memory its guest leaves free, the first write to a full-screen
// buffer that a grab freed two seconds before costs 60 ms of faults instead of 2.
std::vector<std::uint8_t> tampon_repris(std::size_t capacite);
// Keeps `tampon` for the next tampon_repris: the larger of it and the one kept stays.
void rendre_tampon(std::vector<std::uint8_t> tampon);

// Freed buffers of several megabytes go straight back to the system. Left to itself, glibc
// raises its mmap threshold once the first of them is freed and serves the next ones from a
// heap that fragments and grows for good over a long session. Called first thing in main.
void rendre_grands_blocs();

}  // namespace quillax
