/*
 * Reads the environment on each call; nothing is cached.
 */
#include "base/session.hpp"

#include <cstdlib>

namespace quillax {

bool _wayland() {
  const char* valeur = std::getenv("WAYLAND_DISPLAY");
  return valeur && *valeur;
}

}  // namespace quillax
