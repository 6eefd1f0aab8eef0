#pragma once

#include <httplib.h>

#include <filesystem>

namespace quillax::routes {

// Sends a PNG file with a cache lifetime of zero; a missing file is a server fault.
void repondre_png(httplib::Response& reponse, const std::filesystem::path& chemin);

// The value of a JSON member, null when absent; it lives as long as the object.
template <typename J>
const J& membre(const J& objet, const char* nom) {
  static const J nul;
  const auto it = objet.find(nom);
  return it == objet.end() ? nul : *it;
}

}  // namespace quillax::routes
