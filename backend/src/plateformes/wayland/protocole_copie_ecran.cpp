// The screen copy protocol's interface tables, built as C++ as the xdg-output ones are.
#include "wlr-screencopy-unstable-v1-client-protocol.h"

extern "C" {
#include "wlr-screencopy-unstable-v1-protocol.c"
}
