#include "routes/reponses.hpp"

#include <algorithm>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/erreurs.hpp"

namespace quillax::routes {

namespace {

constexpr std::size_t BLOC_ENVOI = 256 * 1024;
constexpr const char* IMAGE_ABSENTE =
    "Fichier de l'image introuvable: il a été déplacé ou supprimé hors de Quillax. Supprimez cette capture.";

}  // namespace

void repondre_png(httplib::Response& reponse, const std::filesystem::path& chemin) {
  // Sent from the file in blocks rather than read whole first: the bytes of a 4K capture
  // went through a buffer regrown a dozen times, which cost more than sending them. The
  // open file also keeps the bytes of one replaced meanwhile.
  auto flux = std::make_shared<std::ifstream>(chemin, std::ios::binary | std::ios::ate);
  const std::streamoff taille = *flux ? static_cast<std::streamoff>(flux->tellg()) : -1;
  if (taille < 0) throw ErreurExpliquee(IMAGE_ABSENTE, "Fichier introuvable: " + chemin.string());
  auto bloc = std::make_shared<std::vector<char>>();
  reponse.set_content_provider(
      static_cast<std::size_t>(taille), "image/png",
      [flux, bloc](std::size_t debut, std::size_t longueur, httplib::DataSink& sortie) {
        bloc->resize(std::min(longueur, BLOC_ENVOI));
        flux->seekg(static_cast<std::streamoff>(debut));
        flux->read(bloc->data(), static_cast<std::streamsize>(bloc->size()));
        const std::streamsize lu = flux->gcount();
        // A file cut short meanwhile ends the reply rather than padding it.
        return lu > 0 && sortie.write(bloc->data(), static_cast<std::size_t>(lu));
      });
  reponse.set_header("Cache-Control", "no-store, max-age=0");
}

}  // namespace quillax::routes
