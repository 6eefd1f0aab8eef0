#include "routes/reponses.hpp"

#include "fichiers.hpp"

namespace quillax::routes {

void repondre_png(httplib::Response& reponse, const std::filesystem::path& chemin) {
  reponse.set_content(lire_fichier(chemin, "Fichier introuvable: "), "image/png");
  reponse.set_header("Cache-Control", "no-store, max-age=0");
}

}  // namespace quillax::routes
