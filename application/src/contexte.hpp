#pragma once

#include "api.hpp"
#include "backend.hpp"

namespace quillax {

// The engine client and the supervisor a screen works with: the application-wide pair, or
// a pair of a test's own on another port.
struct Contexte {
  ApiQuillax& api;
  Backend& backend;
};

inline Contexte contexteApplication() { return {api(), backend()}; }

}  // namespace quillax
