/*
 * Settles the operating system at compile time and names it; whatever is neither Apple nor Windows
 * is reported as "linux".
 */
#include "config/systeme.hpp"

namespace quillax::config {

Systeme systeme_courant() {
#if defined(__APPLE__)
  return Systeme::MacOS;
#elif defined(_WIN32)
  return Systeme::Windows;
#else
  return Systeme::Autre;
#endif
}

std::string_view plateforme() {
  switch (systeme_courant()) {
    case Systeme::MacOS: return "darwin";
    case Systeme::Windows: return "win32";
    case Systeme::Autre: break;
  }
  return "linux";
}

}  // namespace quillax::config
