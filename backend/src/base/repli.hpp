#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace quillax {

// The text with case and accents folded away ("Écran" and "ÉCRAN" both read
// "ecran", "Straße" reads "strasse"), for a search that ignores both. Bytes
// that are not UTF-8 fold to U+FFFD.
std::string replier(std::string_view texte);

// The words of a search, each folded; blanks of any kind separate them.
std::vector<std::string> mots_replies(std::string_view requete);

}  // namespace quillax
