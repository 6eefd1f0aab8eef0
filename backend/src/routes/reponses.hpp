#pragma once

#include <httplib.h>

#include <filesystem>

namespace quillax::routes {

// Sends a PNG file with a cache lifetime of zero; a missing file is a server fault.
void repondre_png(httplib::Response& reponse, const std::filesystem::path& chemin);

// The value of a JSON member, null when absent.
template <typename J>
J membre(const J& objet, const char* nom) {
  const auto it = objet.find(nom);
  return it == objet.end() ? J() : *it;
}

}  // namespace quillax::routes
