// The scrolling capture's engine work on a realistic page: a 1920 × 1080 window (sticky
// header and footer, a scroll bar) over a page ten screens high made of desktop pictures.
//   comparaison: placing one grab against the previous one, the work of each step between
//     the grab and the next scroll;
//   assemblage: after the last grab, the page stitched from the session's raw grabs on disk
//     and stored (PNG and thumbnail), as the session's end does;
//   rss: the engine's peak memory for a 30,000 px high result (grabs made on demand).
//   bench-defilement --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <vector>

#include "services/assemblage.hpp"
#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"

namespace {

using namespace quillax;
namespace fs = std::filesystem;

constexpr int LARGEUR = 1920;
constexpr int HAUTEUR = 1080;
constexpr int ENTETE = 64;
constexpr int PIED = 40;
constexpr int BARRE = 14;
constexpr int VUE = HAUTEUR - ENTETE - PIED;
constexpr int PAS = VUE / 2;

const Image& bureau() {
  static const Image image = images::charger(QUILLAX_FIXTURE_1080P);
  return image;
}

// Page row y: the desktop picture again and again, each copy tinted so that none repeats.
void ligne_page(int y, std::uint8_t* cible) {
  const Image& b = bureau();
  const int copie = y / b.hauteur;
  const std::uint8_t* source = b.octets.data() + static_cast<std::size_t>(y % b.hauteur) * b.largeur * b.canaux;
  for (int x = 0; x < LARGEUR - BARRE; ++x)
    for (int k = 0; k < 3; ++k)
      cible[x * 3 + k] = static_cast<std::uint8_t>(source[x * b.canaux + k] + copie * 7 * (k + 1));
}

Image prise(int position, int hauteur_page) {
  Image image{LARGEUR, HAUTEUR, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(LARGEUR) * HAUTEUR * 3)};
  const auto ligne = [&](int y) { return image.octets.data() + static_cast<std::size_t>(y) * LARGEUR * 3; };
  for (int y = 0; y < ENTETE; ++y) std::fill_n(ligne(y), LARGEUR * 3, static_cast<std::uint8_t>(40 + y));
  for (int y = 0; y < PIED; ++y) std::fill_n(ligne(HAUTEUR - PIED + y), LARGEUR * 3, static_cast<std::uint8_t>(200 - y));
  const int pouce = VUE * VUE / hauteur_page;
  const int haut_pouce = position * (VUE - pouce) / (hauteur_page - VUE);
  for (int y = 0; y < VUE; ++y) {
    ligne_page(position + y, ligne(ENTETE + y));
    std::fill_n(ligne(ENTETE + y) + (LARGEUR - BARRE) * 3, BARRE * 3,
                static_cast<std::uint8_t>(y >= haut_pouce && y < haut_pouce + pouce ? 120 : 230));
  }
  return image;
}

std::vector<int> positions(int hauteur_page) {
  std::vector<int> liste{0};
  while (liste.back() < hauteur_page - VUE) liste.push_back(std::min(liste.back() + PAS, hauteur_page - VUE));
  return liste;
}

void comparaison(benchmark::State& etat) {
  const int page = 10 * HAUTEUR;
  const Image a = prise(3 * PAS, page);
  const Image b = prise(4 * PAS, page);
  for (auto _ : etat) {
    const assemblage::Comparaison c = assemblage::comparer(a, b, PAS, assemblage::Fixes{ENTETE, PIED});
    if (c.lien != assemblage::Lien::Decale || c.decalage != PAS) etat.SkipWithError("décalage faux");
    benchmark::DoNotOptimize(c);
  }
}

void assemblage_dix_ecrans(benchmark::State& etat) {
  const int page = 10 * HAUTEUR;
  test::DossierTemporaire dossier;
  assemblage::Suivi suivi(PAS);
  const auto liste = positions(page);
  for (std::size_t i = 0; i < liste.size(); ++i) {
    Image image = prise(liste[i], page);
    std::ofstream(dossier.chemin() / std::to_string(i), std::ios::binary)
        .write(reinterpret_cast<const char*>(image.octets.data()), static_cast<std::streamsize>(image.octets.size()));
    suivi.ajouter(std::move(image));
  }
  const auto lire = [&](std::size_t i) {
    Image image{LARGEUR, HAUTEUR, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(LARGEUR) * HAUTEUR * 3)};
    std::ifstream(dossier.chemin() / std::to_string(i), std::ios::binary)
        .read(reinterpret_cast<char*>(image.octets.data()), static_cast<std::streamsize>(image.octets.size()));
    return image;
  };
  for (auto _ : etat) {
    const Image resultat = assemblage::composer(lire, suivi.constat());
    images::enregistrer_png_et_vignette(resultat, dossier.chemin() / "page.png", dossier.chemin() / "vignette.png");
  }
  etat.counters["hauteur"] = suivi.constat().hauteur();
}

void rss_trente_mille(benchmark::State& etat) {
  const int page = 30000 - ENTETE - PIED;
  test::DossierTemporaire dossier;
  const auto liste = positions(page);
  const auto generer = [&](std::size_t i) { return prise(liste[i], page); };
  for (auto _ : etat) {
    const assemblage::Resultat r = assemblage::assembler(liste.size(), generer, PAS);
    images::enregistrer_png_et_vignette(r.image, dossier.chemin() / "page.png", dossier.chemin() / "vignette.png");
    etat.counters["hauteur"] = r.image.hauteur;
  }
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  etat.counters["rss_max_Mo"] = static_cast<double>(usage.ru_maxrss) / 1024.0;
}

BENCHMARK(comparaison)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(assemblage_dix_ecrans)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rss_trente_mille)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
