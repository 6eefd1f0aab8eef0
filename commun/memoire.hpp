#pragma once

#include <cstddef>

namespace quillax {

// Asks for huge pages behind a fresh buffer, before it is first written, where the system
// allows it. A fault per 4 KB page made filling the 33 MB of a 4K capture cost several times
// the copy itself; with 2 MB pages it costs a few milliseconds. Elsewhere it does nothing.
void grandes_pages(void* debut, std::size_t taille);

}  // namespace quillax
