// The library's costly routes on a real engine, under an Xvfb screen of
// 3840 × 2160 showing a realistic desktop: a full-screen capture against scrot
// writing a PNG of the same screen, the import of a 4K PNG, a listing of 200
// records out of 5000 with recognised text, with and without a search, and the export of a 4K
// capture to each format.
//   bench-bibliotheque --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "base/fichiers.hpp"
#include "bibliotheque/db.hpp"
#include "services/executer.hpp"
#include "support/bibliotheque.hpp"
#include "support/xvfb.hpp"

namespace {

using namespace quillax;
namespace fs = std::filesystem;

constexpr int LARGEUR = 3840;
constexpr int HAUTEUR = 2160;
constexpr int FICHES = 5000;

struct Banc {
  test::MoteurAuthentifie captures;
  test::DossierTemporaire sorties;
  std::string png_4k = lire_fichier(QUILLAX_FIXTURE_4K, "Fixture illisible: ");
  std::int64_t capture_4k = 0;
};
Banc* banc = nullptr;

// Set after the listing engine's records are written.
test::MoteurAuthentifie* grande_bibliotheque = nullptr;

bool reussi(benchmark::State& etat, const httplib::Result& reponse, const std::string& quoi) {
  if (reponse && reponse->status / 100 == 2) return true;
  etat.SkipWithError((quoi + " a échoué: " + (reponse ? reponse->body : "pas de réponse")).c_str());
  return false;
}

// A full-screen capture: the reply, and the size of the PNG it stored.
std::pair<httplib::Result, std::uintmax_t> capturer_ecran(test::MoteurAuthentifie& moteur) {
  auto reponse = moteur.post("/api/captures", {{"mode", "plein"}});
  if (!reponse || reponse->status / 100 != 2) return {std::move(reponse), 0};
  const auto fichier = moteur.isole().donnees() / Json::parse(reponse->body)["fichier"].get<std::string>();
  return {std::move(reponse), fs::file_size(fichier)};
}

std::uintmax_t capturer(benchmark::State& etat, test::MoteurAuthentifie& moteur) {
  const auto [reponse, octets] = capturer_ecran(moteur);
  return reussi(etat, reponse, "POST /api/captures") ? octets : 0;
}

httplib::Result importer_fixture() {
  return banc->captures.post_multipart("/api/captures/importer",
                                       {{"fichier", banc->png_4k, "desktop-4k.png", "image/png"}});
}

void capturer_plein(benchmark::State& etat) {
  std::uintmax_t octets = 0;
  for (auto _ : etat)
    if (!(octets = capturer(etat, banc->captures))) return;
  etat.counters["png_octets"] = static_cast<double>(octets);
}

// The first capture of an engine just started, as when a user captures once
// in a while: nothing of an earlier grab is left to help it.
void capturer_plein_moteur_neuf(benchmark::State& etat) {
  std::uintmax_t octets = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    auto moteur = std::make_unique<test::MoteurAuthentifie>();
    etat.ResumeTiming();
    if (!(octets = capturer(etat, *moteur))) return;
  }
  etat.counters["png_octets"] = static_cast<double>(octets);
}

void scrot(benchmark::State& etat) {
  const fs::path png = banc->sorties.chemin() / "scrot.png";
  for (auto _ : etat) {
    const ResultatExecution r = executer({"scrot", "-o", png.string()}, std::chrono::minutes(1));
    if (r.code != 0) {
      etat.SkipWithError(("scrot a échoué: " + r.erreurs).c_str());
      return;
    }
  }
  etat.counters["png_octets"] = static_cast<double>(fs::file_size(png));
}

void importer(benchmark::State& etat) {
  for (auto _ : etat) {
    if (!reussi(etat, importer_fixture(), "Import")) return;
  }
}

void lister(benchmark::State& etat, const std::string& chemin) {
  std::string corps;
  for (auto _ : etat) {
    const auto reponse = grande_bibliotheque->get(chemin);
    if (!reussi(etat, reponse, "GET " + chemin)) return;
    corps = reponse->body;
  }
  // Read once, out of the timing: the engine's time is what is measured.
  etat.counters["fiches"] = static_cast<double>(Json::parse(corps)["captures"].size());
}

void exporter(benchmark::State& etat, const std::string& format) {
  const std::string cible = (banc->sorties.chemin() / ("export." + format)).string();
  for (auto _ : etat) {
    const auto reponse = banc->captures.post("/api/captures/" + std::to_string(banc->capture_4k) + "/exporter",
                                             {{"format", format}, {"chemin", cible}});
    if (!reussi(etat, reponse, "Export " + format)) return;
  }
  etat.counters["octets"] = static_cast<double>(fs::file_size(cible));
}

// Text as a screen shows it: about 1,700 characters of words, some accented.
std::string texte_reconnu(std::mt19937& hasard) {
  static const char* const mots[] = {
      "Fichier", "Édition", "Affichage", "Fenêtre", "Aide", "Enregistrer", "Ouvrir", "Fermer", "Réglages", "Préférences",
      "Total", "facture", "échéance", "montant", "réglé", "client", "commande", "livraison", "adresse", "Paris",
      "Lyon", "janvier", "février", "mars", "2026", "1920x1080", "12,50", "€", "TVA", "page",
      "suivante", "précédente", "Rechercher", "Copier", "Coller", "Annuler", "terminal", "make", "build", "error:",
      "warning:", "main.cpp:42", "function", "return", "const", "std::string", "Recevoir", "Envoyer", "Répondre",
      "Objet:", "réunion", "équipe", "projet", "Quillax", "capture", "écran", "zone", "import", "texte", "image"};
  std::uniform_int_distribution<std::size_t> choix(0, std::size(mots) - 1);
  std::string texte;
  for (int i = 0; i < 230; ++i) texte += std::string(mots[choix(hasard)]) + (i % 12 == 11 ? "\n" : " ");
  return texte;
}

// The records of a library that has kept 5000 captures, each with the text
// recognised on it; a third of them are terminal windows, the ones the first
// search asks for.
void remplir_bibliotheque() {
  static const char* const sources[] = {"Écran 1 (1920x1080)", "xterm · make -j2", "Zone"};
  static const char* const modes[] = {"plein", "fenetre", "zone"};
  std::mt19937 hasard(29);
  for (int i = 0; i < FICHES; ++i) {
    const std::string uuid = "fiche" + std::to_string(i);
    const db::Fiche f = db::inserer_capture(uuid, modes[i % 3], "captures/" + uuid + ".png",
                                            "vignettes/" + uuid + ".png", 1920, 1080, 1.0, sources[i % 3]);
    // Recognised already, as by the engine's background recognition.
    db::noter_reconnaissance(f.id, db::ETAT_OCR_FAITE, texte_reconnu(hasard));
  }
}

// A flat screen compresses to a few kilobytes and would flatter every figure:
// the capture of the shown desktop must weigh what a real one does.
bool bureau_visible(test::MoteurAuthentifie& moteur) { return capturer_ecran(moteur).second > 1'000'000; }

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  test::Xvfb xvfb({LARGEUR, HAUTEUR});
  // Sets the root background; its exit status on Xvfb is 1 whatever happens.
  executer({"display", "-window", "root", QUILLAX_FIXTURE_4K}, std::chrono::minutes(2));

  auto banc_local = std::make_unique<Banc>();
  banc = banc_local.get();
  if (!bureau_visible(banc->captures)) {
    std::cerr << "L'image " << QUILLAX_FIXTURE_4K << " n'est pas capturée par le moteur." << std::endl;
    return 1;
  }
  const auto importee = importer_fixture();
  if (!importee || importee->status / 100 != 2) {
    std::cerr << "Import de la fixture impossible." << std::endl;
    return 1;
  }
  banc->capture_4k = Json::parse(importee->body)["id"].get<std::int64_t>();

  // Its data folder is the one this process's database calls use from here on.
  test::MoteurAuthentifie grande;
  grande_bibliotheque = &grande;
  remplir_bibliotheque();

  // The work happens in the engine's process and in scrot's: wall-clock time is what counts.
  const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
  ms(benchmark::RegisterBenchmark("capture_plein", capturer_plein));
  ms(benchmark::RegisterBenchmark("scrot", scrot));
  ms(benchmark::RegisterBenchmark("capture_plein/moteur_neuf", capturer_plein_moteur_neuf)->Iterations(5));
  ms(benchmark::RegisterBenchmark("importer_png_4k", importer));
  ms(benchmark::RegisterBenchmark("lister_200_sur_5000", lister, "/api/captures?limite=200"));
  ms(benchmark::RegisterBenchmark("lister_200_sur_5000/q", lister, "/api/captures?limite=200&q=xterm"));
  // Words found in the recognised text, folded: "echeance" is written "échéance" there.
  ms(benchmark::RegisterBenchmark("lister_200_sur_5000/q_texte", lister,
                                  "/api/captures?limite=200&q=ECHEANCE%20r%C3%A9gl%C3%A9%20paris"));
  // A word found nowhere: every folded text is read to its end.
  ms(benchmark::RegisterBenchmark("lister_200_sur_5000/q_absent", lister, "/api/captures?limite=200&q=introuvable"));
  for (const char* format : {"png", "jpg", "webp"})
    ms(benchmark::RegisterBenchmark((std::string("exporter_4k/") + format).c_str(), exporter, std::string(format)));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
