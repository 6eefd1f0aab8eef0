#include "bibliotheque/en_attente.hpp"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <mutex>
#include <vector>

#include "config/donnees.hpp"
#include "services/images.hpp"
#include "services/pixels_partages.hpp"

namespace quillax::en_attente {

namespace {

// A file handed over this long ago was read or never will be.
constexpr std::chrono::seconds AGE_RESTE{60};

// One selection at a time is the rule; a few more cover an application that restarted
// mid-selection, without holding a display's pixels each for long.
constexpr std::size_t GARDEES_MAX = 2;

std::mutex verrou;
std::vector<Saisie>& gardees() {
  static std::vector<Saisie>* const unique = new std::vector<Saisie>;
  return *unique;
}

std::vector<Saisie>::iterator trouver(std::int64_t cid) {
  return std::find_if(gardees().begin(), gardees().end(), [cid](const Saisie& s) { return s.fiche.id == cid; });
}

void ecrire(const Saisie& saisie) {
  pixels_partages::retirer(saisie.nom_partage);
  images::enregistrer_png_temporaire(saisie.image, config::resoudre(saisie.fiche.fichier));
}

}  // namespace

void garder(Saisie saisie) {
  const std::lock_guard garde(verrou);
  gardees().push_back(std::move(saisie));
  if (gardees().size() <= GARDEES_MAX) return;
  Saisie ancienne = std::move(gardees().front());
  gardees().erase(gardees().begin());
  try {
    ecrire(ancienne);
  } catch (const std::exception& e) {
    // Its record is left without a file, as after an interrupted write: the purge takes it.
    std::fprintf(stderr, "Capture temporaire %lld non écrite: %s\n", static_cast<long long>(ancienne.fiche.id), e.what());
  }
}

std::optional<Saisie> prendre(std::int64_t cid) {
  const std::lock_guard garde(verrou);
  const auto trouvee = trouver(cid);
  if (trouvee == gardees().end()) return std::nullopt;
  Saisie saisie = std::move(*trouvee);
  gardees().erase(trouvee);
  pixels_partages::retirer(saisie.nom_partage);
  saisie.nom_partage.clear();
  return saisie;
}

void ecrire_si_gardee(std::int64_t cid) {
  // Held while writing: a second request for the same capture waits for the file.
  const std::lock_guard garde(verrou);
  const auto trouvee = trouver(cid);
  if (trouvee == gardees().end()) return;
  ecrire(*trouvee);
  gardees().erase(trouvee);
}

void oublier(std::int64_t cid) {
  const std::lock_guard garde(verrou);
  const auto trouvee = trouver(cid);
  if (trouvee != gardees().end()) {
    pixels_partages::retirer(trouvee->nom_partage);
    gardees().erase(trouvee);
  }
  // The shared files of an application that was stopped before it unlinked them.
  pixels_partages::retirer_restes(pixels_partages::prefixe(config::dossier_donnees()), AGE_RESTE);
}

}  // namespace quillax::en_attente
