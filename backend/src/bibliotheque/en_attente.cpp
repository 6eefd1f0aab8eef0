#include "bibliotheque/en_attente.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <vector>

#include "config/donnees.hpp"
#include "services/images.hpp"
#include "services/pixels_partages.hpp"

namespace quillax::en_attente {

namespace {

namespace fs = std::filesystem;

// A file handed over this long ago was read or never will be.
constexpr std::chrono::seconds AGE_RESTE{60};

// One selection at a time is the rule; one more covers an application that restarted
// mid-selection, without holding a display's pixels each for long.
constexpr std::size_t GARDEES_MAX = 2;

std::string prefixe_garde() { return pixels_partages::prefixe(config::dossier_donnees()) + "g-"; }

std::string nom_garde(const db::Fiche& fiche) { return prefixe_garde() + fiche.uuid; }

// The kept files beyond the newest GARDEES_MAX, oldest first.
std::vector<std::string> gardees_en_trop() {
  const std::string debut = prefixe_garde().substr(1);
  std::vector<std::pair<fs::file_time_type, std::string>> gardees;
  std::error_code erreur;
  for (const auto& entree : fs::directory_iterator("/dev/shm", erreur)) {
    const std::string nom = entree.path().filename().string();
    if (nom.starts_with(debut)) gardees.emplace_back(entree.last_write_time(erreur), "/" + nom);
  }
  std::sort(gardees.begin(), gardees.end());
  std::vector<std::string> en_trop;
  for (std::size_t i = 0; i + GARDEES_MAX < gardees.size(); ++i) en_trop.push_back(gardees[i].second);
  return en_trop;
}

}  // namespace

std::string prefixe_remise() { return pixels_partages::prefixe(config::dossier_donnees()) + "p-"; }

void garder(const db::Fiche& fiche, const std::string& nom_partage) {
  pixels_partages::lier(nom_partage, nom_garde(fiche));
  for (const std::string& nom : gardees_en_trop()) {
    // Its record is left without a file, as after an interrupted write: the purge takes it.
    std::fprintf(stderr, "Capture temporaire abandonnée: %s\n", nom.c_str());
    pixels_partages::retirer(nom);
  }
}

std::optional<Image> lire(const db::Fiche& fiche) {
  if (!fiche.ephemere) return std::nullopt;
  return pixels_partages::lire(nom_garde(fiche), static_cast<int>(fiche.largeur), static_cast<int>(fiche.hauteur));
}

void ecrire_si_gardee(const db::Fiche& fiche) {
  const std::optional<Image> image = lire(fiche);
  if (!image) return;
  // Written under a temporary name and renamed: a request that finds the kept file gone
  // finds the whole PNG.
  images::enregistrer_png_temporaire(*image, config::resoudre(fiche.fichier));
  pixels_partages::retirer(nom_garde(fiche));
}

void oublier(const db::Fiche& fiche) {
  if (fiche.ephemere) pixels_partages::retirer(nom_garde(fiche));
  pixels_partages::retirer_restes(prefixe_remise(), AGE_RESTE);
}

}  // namespace quillax::en_attente
