/*
 * Reads the listening host and port from the environment once and keeps them for the life of the
 * process, so later changes to the variables go unseen.
 */
#include "config/adresse.hpp"

#include <cstdlib>
#include <exception>
#include <stdexcept>

#include "base/nombres.hpp"

namespace quillax::config {

const std::string& HOTE() {
  static const std::string hote = [] {
    const char* valeur = std::getenv("QUILLAX_HOTE");
    return std::string(valeur ? valeur : "127.0.0.1");
  }();
  return hote;
}

int PORT() {
  static const int port = [] {
    const char* texte = std::getenv("QUILLAX_PORT");
    if (!texte) return 5097;
    const std::string propre = rogner(texte);
    std::size_t lu = 0;
    int valeur = 0;
    try {
      valeur = std::stoi(propre, &lu, 10);
    } catch (const std::exception&) {
      lu = 0;
    }
    // "80a" stops stoi at 2 of 3 characters; a number too large for int leaves lu at 0.
    if (propre.empty() || lu != propre.size())
      throw std::runtime_error("QUILLAX_PORT doit être un nombre entier: \"" + std::string(texte) + "\"");
    return valeur;
  }();
  return port;
}

}  // namespace quillax::config
