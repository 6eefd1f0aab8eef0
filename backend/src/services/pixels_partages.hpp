#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/image.hpp"
#include "base/json.hpp"

namespace quillax::pixels_partages {

// A grab handed to the application as raw pixels in a shared-memory file: rows of 4 bytes
// per pixel, B G R 0xff from the lowest address (a 32-bit 0xffRRGGBB word on little-endian
// machines), without padding. The application opens it by name, unlinks it at once and reads it.
struct Description {
  std::string nom;
  int largeur = 0;
  int hauteur = 0;
  int octets_par_ligne = 0;
};

// The start of every name this data folder's engine gives: its user and a digest of the
// folder, so that an engine sweeping its leftovers leaves another folder's alone.
std::string prefixe(const std::filesystem::path& dossier_donnees);

// Writes the image into a new file, mode 0600, under `prefixe` and 128 random bits.
// Throws std::system_error when the system refuses; no file is left behind then.
Description ecrire(const Image& image, std::string_view prefixe);

// Gives the file `nom` a second name, `autre`: the same pixels, kept when the first name is
// unlinked. Throws std::system_error when the system refuses.
void lier(const std::string& nom, const std::string& autre);

// The pixels of the file of that name, which must hold largeur × hauteur of them, as a
// 3-channel image; nothing when there is no such file.
std::optional<Image> lire(const std::string& nom, int largeur, int hauteur);

// Removes the file of that name; one already gone is fine.
void retirer(const std::string& nom);

// Removes the files under `prefixe` that this user owns and that were last written more than
// `age_min` ago: the leftovers of an application that stopped before it unlinked them. A
// file being handed over is younger than any age given but zero.
void retirer_restes(std::string_view prefixe, std::chrono::seconds age_min = std::chrono::seconds(0));

Json en_json(const Description& description);

}  // namespace quillax::pixels_partages
