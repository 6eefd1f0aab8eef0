#pragma once

#include <filesystem>
#include <string>

namespace quillax::test {

// PNG file bytes of dark text on white paper, rendered by the image library.
std::string png_avec_texte(const std::string& texte);

// The same text in opaque black on fully transparent black: only the alpha
// channel tells the text from the background.
std::string png_texte_transparent(const std::string& texte);

// PNG file bytes of a plain white image without any text.
std::string png_blanc(int largeur, int hauteur);

void ecrire_fichier(const std::filesystem::path& chemin, const std::string& octets);

}  // namespace quillax::test
