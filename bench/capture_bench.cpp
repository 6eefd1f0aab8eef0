// The grab of a 3840 × 2160 display under Xvfb, through shared memory and
// through XGetImage, against a plain copy of the same bytes. The screen shows
// a realistic desktop: a flat colour would flatter every figure.
// The window picker's preview of a 1200 × 800 window: its rectangle grabbed
// from the screen, against its own pixels kept apart by the server (Composite,
// waiting for its client to draw it again).
//   bench-capture --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstring>
#include <iostream>
#include <vector>

#include "plateformes/x11/saisisseur_x11.hpp"
#include "services/executer.hpp"
#include "support/xvfb.hpp"

namespace {

using namespace quillax;

constexpr int LARGEUR = 3840;
constexpr int HAUTEUR = 2160;
constexpr std::size_t OCTETS = static_cast<std::size_t>(LARGEUR) * HAUTEUR * 4;

void saisie(benchmark::State& etat, capture::Transfert transfert) {
  capture::SaisisseurX11 saisisseur(transfert);
  const capture::Zone ecran = saisisseur.moniteurs().at(1);
  for (auto _ : etat) {
    const capture::Saisie pixels = saisisseur.saisir(ecran);
    benchmark::DoNotOptimize(pixels.bgrx.data());
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * OCTETS));
}

// Into buffers already touched: the floor of moving these bytes.
void copie_memoire(benchmark::State& etat) {
  std::vector<std::uint8_t> source(OCTETS, 0x5a);
  std::vector<std::uint8_t> cible(OCTETS);
  for (auto _ : etat) {
    std::memcpy(cible.data(), source.data(), OCTETS);
    benchmark::DoNotOptimize(cible.data());
    benchmark::ClobberMemory();
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * OCTETS));
}

// Into a fresh buffer each time, as a grab must: first-touch page faults included.
void copie_memoire_fraiche(benchmark::State& etat) {
  const std::vector<std::uint8_t> source(OCTETS, 0x5a);
  for (auto _ : etat) {
    std::vector<std::uint8_t> cible(OCTETS);
    std::memcpy(cible.data(), source.data(), OCTETS);
    benchmark::DoNotOptimize(cible.data());
    benchmark::ClobberMemory();
  }
  etat.SetBytesProcessed(static_cast<std::int64_t>(etat.iterations() * OCTETS));
}

// The work happens in the X server's process: wall-clock time is what counts.
BENCHMARK_CAPTURE(saisie, partage, capture::Transfert::Partage)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK_CAPTURE(saisie, simple, capture::Transfert::Simple)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copie_memoire)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(copie_memoire_fraiche)->Unit(benchmark::kMillisecond)->UseRealTime();

std::int64_t fenetre_essai = 0;

void apercu_ecran(benchmark::State& etat) {
  capture::SaisisseurX11 saisisseur;
  const capture::Zone zone = saisisseur.zone_fenetre(fenetre_essai).value();
  for (auto _ : etat) {
    const capture::Saisie pixels = saisisseur.saisir(zone);
    benchmark::DoNotOptimize(pixels.bgrx.data());
  }
}

void apercu_contenu(benchmark::State& etat) {
  capture::SaisisseurX11 saisisseur;
  for (auto _ : etat) {
    const auto pixels = saisisseur.contenu_fenetre(fenetre_essai);
    if (!pixels) etat.SkipWithError("contenu de la fenêtre illisible");
    benchmark::DoNotOptimize(pixels);
  }
}

BENCHMARK(apercu_ecran)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(apercu_contenu)->Unit(benchmark::kMillisecond)->UseRealTime();

// Fails loudly when the fixture did not reach the screen.
bool fond_visible() {
  const capture::Saisie pixels = capture::SaisisseurX11().saisir({0, 0, LARGEUR, HAUTEUR});
  std::size_t differents = 0;
  for (std::size_t i = 4; i < pixels.bgrx.size(); i += 4 * 997)
    differents += std::memcmp(&pixels.bgrx[i], &pixels.bgrx[0], 3) != 0;
  return differents > 100;
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  test::Xvfb xvfb({LARGEUR, HAUTEUR});
  // Sets the root background; its exit status on Xvfb is 1 whatever happens.
  executer({"display", "-window", "root", QUILLAX_FIXTURE_4K}, std::chrono::minutes(2));
  if (!fond_visible()) {
    std::cerr << "L'image " << QUILLAX_FIXTURE_4K << " n'est pas affichée." << std::endl;
    return 1;
  }
  const pid_t xmessage = xvfb.lancer({"xmessage", "-geometry", "1200x800+100+100", "-title", "apercu", "Quillax"});
  const auto trouvee = executer({"xdotool", "search", "--sync", "--name", "^apercu$"}, std::chrono::seconds(20));
  fenetre_essai = std::stoll(trouvee.sortie);
  benchmark::RunSpecifiedBenchmarks();
  kill(xmessage, SIGTERM);
  waitpid(xmessage, nullptr, 0);
  benchmark::Shutdown();
  return 0;
}
