#pragma once

#include <chrono>

namespace quillax::http {

// The last request a client made, health checks aside: background work waits
// for the engine to be idle.
void noter_requete();
std::chrono::steady_clock::duration depuis_derniere_requete();

}  // namespace quillax::http
