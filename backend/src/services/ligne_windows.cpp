/*
 * Builds one command line from a list of arguments, separated by spaces and quoted only where
 * needed.
 */
#include "services/ligne_windows.hpp"

#include <string_view>

namespace quillax {

namespace {

void ajouter_argument(std::string& ligne, std::string_view argument) {
  // An empty argument needs its quotes, or it would vanish from the line.
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string_view::npos) {
    ligne += argument;
    return;
  }
  ligne += '"';
  for (std::size_t i = 0;; ++i) {
    std::size_t barres = 0;
    for (; i < argument.size() && argument[i] == '\\'; ++i) ++barres;
    // Backslashes count only before a quote, the closing one included: double them there.
    if (i == argument.size()) {
      // A quoted argument ending in one backslash gets two, so that the closing quote still
      // closes.
      ligne.append(barres * 2, '\\');
      break;
    }
    if (argument[i] == '"') {
      // One backslash before a quote becomes three: two for itself, one to escape the quote.
      ligne.append(barres * 2 + 1, '\\');
    } else {
      ligne.append(barres, '\\');
    }
    ligne += argument[i];
  }
  ligne += '"';
}

}  // namespace

std::string ligne_de_commande_windows(const std::vector<std::string>& arguments) {
  std::string ligne;
  for (const std::string& argument : arguments) {
    if (!ligne.empty()) ligne += ' ';
    ajouter_argument(ligne, argument);
  }
  return ligne;
}

}  // namespace quillax
