#pragma once

#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "base/erreurs.hpp"
#include "base/image.hpp"

namespace quillax::images {

// Any failure of the image library, its message taken from it.
class ErreurImage : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// An image that cannot be decoded: its what() is the user's sentence, the
// library's message its detail.
class ImageIllisible : public ErreurImage, public Explication {
 public:
  ImageIllisible(const std::string& phrase, std::string detail)
      : ErreurImage(phrase), Explication(phrase, std::move(detail)) {}
};

// Larger images are refused before their pixels are decoded (decompression bombs).
inline constexpr std::int64_t PIXELS_MAX = 178'956'970;

// The image scaled down, proportions kept, to fit within the box; an image
// that already fits comes back unchanged.
Image ajuster(const Image& image, int largeur_max, int hauteur_max);

// PNG file bytes of the image.
std::string encoder_png(const Image& image);

inline constexpr const char* IMAGE_CAPTURE_ILLISIBLE =
    "Image de la capture illisible: son fichier est endommagé. Supprimez cette capture.";
inline constexpr const char* IMAGE_ILLISIBLE =
    "Image illisible: le fichier est endommagé ou n'est pas une image (PNG, JPEG, WebP…). Choisissez-en une autre.";

// An image file, or file bytes, of any format the library reads, decoded in
// full as 8-bit RGB, or RGBA when it has transparency. Bytes with any decoding
// error, a truncated file included, are refused with ImageIllisible: a file
// with IMAGE_CAPTURE_ILLISIBLE, bytes with IMAGE_ILLISIBLE.
Image charger(const std::filesystem::path& chemin);
Image decoder(std::string_view octets);

// Width times height of an image file's bytes, from its header alone;
// IMAGE_ILLISIBLE when the header is not an image's.
std::int64_t pixels(std::string_view octets);

// The area, which must lie inside the image.
Image recadrer(const Image& image, int x, int y, int largeur, int hauteur);

// A capture's source PNG (fast settings, same pixels) and its thumbnail, made
// side by side from the pixels in memory. Files are replaced whole or not at
// all, and are on the disk on return.
void enregistrer_png_et_vignette(const Image& image, const std::filesystem::path& png,
                                 const std::filesystem::path& vignette);

// A temporary capture's PNG: the area selector decodes it at once and it is
// deleted within seconds, so it is made at the fastest setting, without a
// thumbnail and without waiting for the disk.
void enregistrer_png_temporaire(const Image& image, const std::filesystem::path& png);

// The thumbnail of an image file: within COTE_VIGNETTE on each side, never enlarged.
void creer_vignette(const std::filesystem::path& source, const std::filesystem::path& destination);
void creer_vignette(const Image& image, const std::filesystem::path& destination);

// "png", "jpg" or "webp" from a format as given (case and leading dots ignored);
// std::invalid_argument "Format inconnu: {format} (png, jpg ou webp)" otherwise.
std::string format_export(std::string_view format);

// Writes the image file source to destination in the format; quality clamped to 1…100.
std::filesystem::path convertir(const std::filesystem::path& source, const std::filesystem::path& destination,
                                std::string_view format_sortie, int qualite = 92);

}  // namespace quillax::images
