#include "routes/reponses.hpp"

#include <fstream>
#include <sstream>
#include <stdexcept>

namespace quillax::routes {

void repondre_png(httplib::Response& reponse, const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  if (!flux) throw std::runtime_error("Fichier introuvable: " + chemin.string());
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  reponse.set_content(contenu.str(), "image/png");
  reponse.set_header("Cache-Control", "no-store, max-age=0");
}

}  // namespace quillax::routes
