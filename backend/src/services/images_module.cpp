// The image module's entry point: the functions of the image service that
// need the image library, as the engine loads them on first image work.
#include "services/images.hpp"
#include "services/images_table.hpp"

extern "C" __attribute__((visibility("default"))) const quillax::images::TableImages* quillax_table_images() {
  using namespace quillax;
  using namespace quillax::images;
  static const TableImages table{
      &ajuster,
      &encoder_png,
      &charger,
      &decoder,
      &pixels,
      &enregistrer_png_et_vignette,
      &enregistrer_png_temporaire,
      static_cast<void (*)(const std::filesystem::path&, const std::filesystem::path&)>(&creer_vignette),
      static_cast<void (*)(const Image&, const std::filesystem::path&)>(&creer_vignette),
      &convertir,
  };
  return &table;
}
