// A grab of a 1800 × 970 area of a 1920 × 1080 output under headless sway, as the scrolling
// capture's manual mode repeats it: through the compositor's screen copy on a short
// connection of the engine's own, against grim started for each grab (its PNG decoded, as
// the engine would have to).
//   bench-copie-ecran --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <optional>

#include "plateformes/wayland/wayland.hpp"
#include "services/executer.hpp"
#include "services/images.hpp"
#include "wayland/session_sway.hpp"

namespace {

using namespace quillax;

constexpr wayland::Rectangle ZONE{60, 50, 1800, 970};

std::optional<test::SessionSway>& session() {
  static std::optional<test::SessionSway> sway;
  if (!sway) sway.emplace(std::vector<test::SortieSway>{{"HEADLESS-1", 1920, 1080, 0, 0, 1, "#336699"}});
  return sway;
}

void copie_ecran(benchmark::State& etat) {
  auto& sway = session();
  for (const auto& [nom, valeur] : sway->environnement()) setenv(nom.c_str(), valeur.c_str(), 1);
  for (auto _ : etat) {
    const wayland::ReponseCopie r = wayland::copie_ecran(ZONE);
    if (r.issue != wayland::IssueCopie::Image || r.pixels.largeur != ZONE.largeur)
      return etat.SkipWithError(("copie impossible: " + r.detail).c_str());
    benchmark::DoNotOptimize(r.pixels.bgrx.data());
  }
}

void grim(benchmark::State& etat) {
  auto& sway = session();
  const std::string fichier = (sway->dossier() / "prise.png").string();
  std::vector<std::string> commande{"env"};
  for (const auto& [nom, valeur] : sway->environnement()) commande.push_back(nom + "=" + valeur);
  commande.insert(commande.end(), {"grim", "-t", "png", "-l", "0", "-g",
                                   std::to_string(ZONE.gauche) + "," + std::to_string(ZONE.haut) + " " +
                                       std::to_string(ZONE.largeur) + "x" + std::to_string(ZONE.hauteur),
                                   fichier});
  for (auto _ : etat) {
    if (executer(commande, std::chrono::seconds(10)).code != 0) return etat.SkipWithError("grim a échoué");
    const Image image = images::charger(fichier);
    if (image.largeur != ZONE.largeur) return etat.SkipWithError("taille fausse");
    benchmark::DoNotOptimize(image.octets.data());
  }
}

BENCHMARK(copie_ecran)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(grim)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  try {
    session();
  } catch (const test::SwayIndisponible& e) {
    std::fprintf(stderr, "sway indisponible: %s\n", e.what());
    return 0;
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  session().reset();
  return 0;
}
