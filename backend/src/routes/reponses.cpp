#include "routes/reponses.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>
#include <fstream>
#include <memory>
#include <stdexcept>
#include <vector>

#include "base/erreurs.hpp"
#include "base/nombres.hpp"

namespace quillax::routes {

namespace {

constexpr std::size_t BLOC_ENVOI = 256 * 1024;
constexpr const char* IMAGE_ABSENTE =
    "Fichier de l'image introuvable: il a été déplacé ou supprimé hors de Quillax. Supprimez cette capture.";

// A JSON number (fraction dropped) or a text holding a whole number.
std::optional<double> membre_de_zone(const Json& valeur) {
  if (valeur.is_number()) return std::trunc(valeur.get<double>());
  if (valeur.is_string() && est_entier(rogner(valeur.get_ref<const std::string&>())))
    return std::strtod(valeur.get_ref<const std::string&>().c_str(), nullptr);
  return std::nullopt;
}

int borner(double valeur, int bas, int haut) {
  if (!(valeur > bas)) return bas;  // NaN included
  if (valeur > haut) return haut;
  return static_cast<int>(valeur);
}

}  // namespace

ZoneImage zone_dans(const Json& corps, int largeur_image, int hauteur_image) {
  if (!corps.is_object()) throw ErreurHttp(400, ZONE_IMAGE_ATTENDUE);
  double zone[4];
  const char* noms[] = {"x", "y", "largeur", "hauteur"};
  for (int i = 0; i < 4; ++i) {
    const auto valeur = membre_de_zone(membre(corps, noms[i]));
    if (!valeur) throw ErreurHttp(400, ZONE_IMAGE_ATTENDUE);
    zone[i] = *valeur;
  }
  const int x = borner(zone[0], 0, largeur_image - 1);
  const int y = borner(zone[1], 0, hauteur_image - 1);
  return {x, y, borner(zone[2], 1, largeur_image - x), borner(zone[3], 1, hauteur_image - y)};
}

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
