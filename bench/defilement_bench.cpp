// The scrolling capture's engine work on a realistic page: a 1920 × 1080 window (sticky
// header and footer, a scroll bar) over a page ten screens high made of desktop pictures.
//   comparaison: placing one grab against the previous one, the work of each step between
//     the grab and the next scroll;
//   assemblage: after the last grab, the page stitched from the session's raw grabs on disk
//     and stored (PNG and thumbnail), as the session's end does;
//   rss: the engine's peak memory for a 30,000 px high result (grabs made on demand).
//   etape_http: one automatic step over HTTP on a real engine under a 1920 × 1080 Xvfb, a Qt
//     window of ours showing the page (1800 × 900 view): the step (wheel, settling, grab,
//     placing) then the bar's thumbnail, as the application asks them. The settling waits
//     at least one interval of 60 ms (two equal grabs that far apart): "hors_attente_ms" is
//     the quickest step less that interval, plus the thumbnail: from a grab to the next
//     scroll; "etape_ms" the mean step, "apercu_ms" the mean thumbnail.
//   bench-defilement --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <vector>

// The HTTP client before Xlib, whose macros break it.
#include "support/moteur.hpp"

#include "services/assemblage.hpp"
#include "services/images.hpp"
#include "base/json.hpp"
#include "config/jeton.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/xvfb.hpp"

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

Image bandeau_http(int largeur, int hauteur, std::uint8_t teinte) {
  Image image{largeur, hauteur, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(largeur) * hauteur * 3, teinte)};
  for (std::size_t i = 0; i < image.octets.size(); i += 7) image.octets[i] = static_cast<std::uint8_t>(i / 7);
  return image;
}

void etape_http(benchmark::State& etat) {
  constexpr int LARGEUR_PAGE = 1800;
  constexpr int HAUTEUR_PAGE = 3 * 2160;
  constexpr int VUE_HTTP = 900;
  test::DossierTemporaire dossier;
  test::EnvironnementIsole isole;
  test::Xvfb xvfb({LARGEUR, HAUTEUR});
  Image page{LARGEUR_PAGE, HAUTEUR_PAGE, 3, {}};
  page.octets.resize(static_cast<std::size_t>(LARGEUR_PAGE) * HAUTEUR_PAGE * 3);
  for (int y = 0; y < HAUTEUR_PAGE; ++y) {
    std::vector<std::uint8_t> ligne(static_cast<std::size_t>(LARGEUR) * 3);
    ligne_page(y, ligne.data());
    std::copy_n(ligne.begin(), LARGEUR_PAGE * 3, page.octets.begin() + static_cast<std::ptrdiff_t>(y) * LARGEUR_PAGE * 3);
  }
  const auto ecrire = [&](const Image& image, const char* nom) {
    std::ofstream(dossier.chemin() / nom, std::ios::binary) << images::encoder_png(image);
    return (dossier.chemin() / nom).string();
  };
  xvfb.lancer({QUILLAX_FENETRE_DEFILANTE, ecrire(bandeau_http(LARGEUR_PAGE + 60, 40, 90), "entete.png"),
               ecrire(page, "page.png"), ecrire(bandeau_http(LARGEUR_PAGE + 60, 30, 160), "pied.png"),
               std::to_string(VUE_HTTP)});
  test::Moteur moteur;
  if (!moteur.attendre_pret()) return etat.SkipWithError("le moteur ne répond pas");
  const httplib::Headers jeton{{"X-Quillax-Jeton", config::jeton_local()}};
  const auto post = [&](const std::string& chemin, const Json& corps) {
    auto r = moteur.client().Post(chemin, jeton, corps.dump(), "application/json");
    return r && r->status < 300 ? r->body : std::string();
  };
  const Json zone{{"gauche", 20}, {"haut", 20}, {"largeur", LARGEUR_PAGE}, {"hauteur", 40 + VUE_HTTP + 30}};
  // The window drawn: the first grab of a session shows the header, not the root's black.
  std::string session;
  for (int essai = 0; essai < 200; ++essai) {
    session = Json::parse(post("/api/defilement", zone))["session"];
    const Image apercu = images::decoder(post("/api/defilement/apercu", Json{{"session", session}, {"largeur", 120}}));
    post("/api/defilement/annuler", Json{{"session", session}});
    if (apercu.octets.size() > 2 && apercu.octets[2] != 0) break;
  }
  session.clear();
  bool fin = true;
  double somme_etapes = 0;
  double etape_min = 1e9;
  double somme_apercus = 0;
  int etapes = 0;
  for (auto _ : etat) {
    if (fin) {
      etat.PauseTiming();
      if (!session.empty()) post("/api/defilement/annuler", Json{{"session", session}});
      const std::string reponse = post("/api/defilement", zone);
      if (reponse.empty()) return etat.SkipWithError("pas de session");
      session = Json::parse(reponse)["session"];
      etat.ResumeTiming();
    }
    const auto debut = std::chrono::steady_clock::now();
    const std::string reponse = post("/api/defilement/etape", Json{{"session", session}, {"mode", "automatique"}});
    const double etape_ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - debut).count();
    if (reponse.empty()) return etat.SkipWithError("étape refusée");
    const auto apres = std::chrono::steady_clock::now();
    post("/api/defilement/apercu", Json{{"session", session}, {"largeur", 120}});
    somme_apercus += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - apres).count();
    fin = Json::parse(reponse)["fin"].get<bool>();
    somme_etapes += etape_ms;
    etape_min = std::min(etape_min, etape_ms);
    ++etapes;
  }
  post("/api/defilement/annuler", Json{{"session", session}});
  etat.counters["etape_ms"] = somme_etapes / etapes;
  etat.counters["etape_min_ms"] = etape_min;
  etat.counters["apercu_ms"] = somme_apercus / etapes;
  etat.counters["hors_attente_ms"] = etape_min - 60 + somme_apercus / etapes;
}

BENCHMARK(comparaison)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(assemblage_dix_ecrans)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(rss_trente_mille)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);
BENCHMARK(etape_http)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(40);

}  // namespace

BENCHMARK_MAIN();
