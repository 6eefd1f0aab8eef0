// The xdg-output protocol's interface tables, which wayland-scanner writes as
// C, built here as C++ so that the engine needs no C compiler. The header's
// declarations come first: they give the tables external linkage.
#include "xdg-output-unstable-v1-client-protocol.h"

extern "C" {
#include "xdg-output-unstable-v1-protocol.c"
}
