// The engine's side of the image service: the image library, and everything
// it brings along, is loaded with the image module on the first image work
// instead of at start, which keeps an idle engine small and quick to start.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "services/images.hpp"
#include "services/images_table.hpp"

namespace quillax::images {

namespace {

const TableImages& table() {
  static const TableImages* chargee = [] {
    const std::filesystem::path module = std::filesystem::read_symlink("/proc/self/exe").parent_path() / MODULE_IMAGES;
    void* bibliotheque = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bibliotheque) throw ErreurImage(std::string("Module d'images introuvable: ") + dlerror());
    const auto entree = reinterpret_cast<const TableImages* (*)()>(dlsym(bibliotheque, ENTREE_MODULE_IMAGES));
    if (!entree) throw ErreurImage("Module d'images incomplet: " + module.string());
    return entree();
  }();
  return *chargee;
}

}  // namespace

Image ajuster(const Image& image, int largeur_max, int hauteur_max) {
  return table().ajuster(image, largeur_max, hauteur_max);
}
std::string encoder_png(const Image& image) { return table().encoder_png(image); }
Image charger(const std::filesystem::path& chemin) { return table().charger(chemin); }
Image decoder(std::string_view octets) { return table().decoder(octets); }
std::int64_t pixels(std::string_view octets) { return table().pixels(octets); }
void enregistrer_png_et_vignette(const Image& image, const std::filesystem::path& png,
                                 const std::filesystem::path& vignette) {
  table().enregistrer_png_et_vignette(image, png, vignette);
}
void enregistrer_png_temporaire(const Image& image, const std::filesystem::path& png) {
  table().enregistrer_png_temporaire(image, png);
}
void creer_vignette(const std::filesystem::path& source, const std::filesystem::path& destination) {
  table().creer_vignette_fichier(source, destination);
}
void creer_vignette(const Image& image, const std::filesystem::path& destination) {
  table().creer_vignette_image(image, destination);
}
std::filesystem::path convertir(const std::filesystem::path& source, const std::filesystem::path& destination,
                                std::string_view format_sortie, int qualite) {
  return table().convertir(source, destination, format_sortie, qualite);
}

}  // namespace quillax::images
