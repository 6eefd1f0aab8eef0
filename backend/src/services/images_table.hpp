#pragma once

// Shared by the engine and its image module: the module hands the engine this
// table of the image service's functions that need the image library.

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/image.hpp"

namespace quillax::images {

struct TableImages {
  Image (*ajuster)(const Image&, int, int);
  std::string (*encoder_png)(const Image&);
  Image (*charger)(const std::filesystem::path&);
  Image (*decoder)(std::string_view);
  std::int64_t (*pixels)(std::string_view);
  void (*enregistrer_png_et_vignette)(const Image&, const std::filesystem::path&, const std::filesystem::path&);
  void (*enregistrer_png_temporaire)(const Image&, const std::filesystem::path&);
  void (*creer_vignette_fichier)(const std::filesystem::path&, const std::filesystem::path&);
  void (*creer_vignette_image)(const Image&, const std::filesystem::path&);
  std::filesystem::path (*convertir)(const std::filesystem::path&, const std::filesystem::path&, std::string_view, int);
};

// The module's file, beside the engine's executable, and its one entry point.
inline constexpr const char* MODULE_IMAGES = "libquillax-images.so";
inline constexpr const char* ENTREE_MODULE_IMAGES = "quillax_table_images";

}  // namespace quillax::images
