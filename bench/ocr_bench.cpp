// Text recognition as a person reads: the share of words read exactly on the
// rendered set (sizes 9 to 48 px, regular, bold and italic, three colour
// schemes, a large italic greeting in a small window), and for each desktop
// picture the time of one recognition on one core and the share of the words
// of its transcription (the .txt beside it) read exactly; for each, and for a
// flat 4000 x 2500 import, the recognition's own peak of memory (pic_Mo), the
// image library being started already as in the engine.
//   bench-ocr --benchmark_repetitions=3 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <string_view>

#include "base/fichiers.hpp"
#include "integrations/images_test_texte.hpp"
#include "integrations/jeu_ocr.hpp"
#include "memoire.hpp"
#include "services/images.hpp"
#include "services/ocr.hpp"
#include "support/bibliotheque.hpp"
#include "support/dossier_temporaire.hpp"

namespace {

using namespace quillax;
namespace fs = std::filesystem;

// How many words of the expected text the recognised text holds, each counted once.
std::size_t mots_lus(const std::vector<std::string>& attendus, std::vector<std::string> lus) {
  std::size_t trouves = 0;
  for (const std::string& mot : attendus)
    if (auto it = std::find(lus.begin(), lus.end(), mot); it != lus.end()) {
      ++trouves;
      lus.erase(it);
    }
  return trouves;
}

void jeu_rendu(benchmark::State& etat, const fs::path& dossier) {
  const auto jeu = test::jeu_ocr();
  std::vector<fs::path> images;
  for (const auto& cas : jeu) {
    images.push_back(dossier / (cas.nom + ".png"));
    test::ecrire_fichier(images.back(), test::png_cas(cas));
  }
  std::size_t attendus = 0, lus = 0;
  for (auto _ : etat) {
    attendus = lus = 0;
    for (std::size_t i = 0; i < jeu.size(); ++i) {
      const auto mots = test::mots(jeu[i].texte);
      const std::size_t n = mots_lus(mots, test::mots(ocr::extraire_texte(images[i]).texte));
      attendus += mots.size();
      lus += n;
      if (etat.iterations() == 0 && n < mots.size()) std::cerr << "  " << jeu[i].nom << ": " << n << "/" << mots.size() << "\n";
    }
  }
  etat.counters["mots_lus_pct"] = 100.0 * static_cast<double>(lus) / static_cast<double>(attendus);
  etat.counters["images"] = static_cast<double>(jeu.size());
}

// A field of /proc/self/status, in MB.
double memoire_mo(std::string_view champ) {
  std::ifstream statut("/proc/self/status");
  for (std::string ligne; std::getline(statut, ligne);)
    if (ligne.starts_with(champ)) return std::stod(ligne.substr(champ.size())) / 1024.0;
  return 0;
}

// A desktop picture and, beside it, the words a person reads there.
void bureau(benchmark::State& etat, const fs::path& image) {
  fs::path transcription = image;
  transcription.replace_extension(".txt");
  const bool transcrite = fs::exists(transcription);
  const auto attendus = transcrite ? test::mots(lire_fichier(transcription, "Transcription illisible: ")) : std::vector<std::string>{};
  std::string texte;
  double pic = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    // The peak starts again from what the process holds now.
    std::ofstream("/proc/self/clear_refs") << "5";
    const double avant = memoire_mo("VmRSS:");
    etat.ResumeTiming();
    texte = ocr::extraire_texte(image).texte;
    pic = std::max(pic, memoire_mo("VmHWM:") - avant);
  }
  etat.counters["pic_Mo"] = pic;
  if (transcrite)
    etat.counters["mots_lus_pct"] = 100.0 * static_cast<double>(mots_lus(attendus, test::mots(texte))) /
                                    static_cast<double>(attendus.size());
}

}  // namespace

int main(int argc, char** argv) {
  // Tesseract's threads on one core, as in the engine; the threads' library
  // reads the limit when it loads, before main: run again with it.
  if (!std::getenv("OMP_THREAD_LIMIT")) {
    setenv("OMP_THREAD_LIMIT", "1", 1);
    execv("/proc/self/exe", argv);
    return 1;
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // One core, as a background recognition gets.
  cpu_set_t un;
  CPU_ZERO(&un);
  CPU_SET(sched_getcpu(), &un);
  sched_setaffinity(0, sizeof un, &un);
  // Large blocks given back when freed, as in the engine: the peak shows
  // what was in use at once.
  rendre_grands_blocs();
  test::EnvironnementIsole isole;
  test::DossierTemporaire dossier;
  const fs::path unie = dossier.chemin() / "unie-4000x2500.png";
  test::ecrire_fichier(unie, images::encoder_png(test::unie(4000, 2500, 0x336699ff, 3)));
  images::charger(unie);

  const auto s = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1); };
  s(benchmark::RegisterBenchmark("jeu_rendu", jeu_rendu, dossier.chemin()));
  for (const char* nom : {"desktop-1080p", "desktop-1440p", "desktop-4k"})
    s(benchmark::RegisterBenchmark((std::string("bureau/") + nom).c_str(), bureau,
                                   fs::path(QUILLAX_FIXTURES) / (std::string(nom) + ".png")));
  s(benchmark::RegisterBenchmark("import/unie-4000x2500", bureau, unie));
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
