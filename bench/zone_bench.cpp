// From the area capture's start, the window hidden, to the first frame of the selector that
// shows the picture, on an Xvfb screen of 3840 × 2160 showing a realistic desktop with a real
// engine; then the steps on that road one by one: the engine's temporary capture (grab and
// PNG), the transfer of its bytes, their decoding, and the selector's first paint.
//   bench-zone --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QLabel>
#include <QTest>
#include <QVBoxLayout>
#include <chrono>
#include <iostream>
#include <memory>

#include "ecrans/selecteur_zone.hpp"
#include "navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "service_capture.hpp"
#include "services/executer.hpp"
#include "support/attente.hpp"
#include "support/bibliotheque.hpp"
#include "support/xvfb.hpp"

namespace {

using namespace quillax;

constexpr int LARGEUR = 3840;
constexpr int HAUTEUR = 2160;

struct Banc {
  test::MoteurAuthentifie moteur;
  ApiQuillax api{QStringLiteral("http://127.0.0.1:%1").arg(moteur.moteur().port())};
  QWidget fenetre;
  Navigateur* navigateur = new Navigateur(new QLabel);
  FenetreQt controle{fenetre};
  ServiceCapture service{api, controle};
};
Banc* banc = nullptr;

OptionsCapture temporaire() {
  OptionsCapture options;
  options.ephemere = true;
  return options;
}

// The capture service's road, window hidden: no 350 ms wait on it.
void raccourciVersSelecteur(benchmark::State& etat) {
  for (auto _ : etat) {
    QElapsedTimer chrono;
    bool peinte = false;
    QMetaObject::Connection suivi;
    chrono.start();
    Tache<void> zone = banc->service.capturerZone();
    [[maybe_unused]] const bool fini = QTest::qWaitFor(
        [&] {
          auto* selecteur = qobject_cast<EcranSelecteurZone*>(banc->navigateur->pageCourante());
          if (selecteur && !suivi)
            suivi = QObject::connect(selecteur, &EcranSelecteurZone::imagePeinte, [&] { peinte = true; });
          return peinte;
        },
        30000);
    const double secondes = chrono.nsecsElapsed() / 1e9;
    if (!peinte) {
      etat.SkipWithError("le sélecteur n'a pas montré l'image");
      break;
    }
    etat.SetIterationTime(secondes);
    banc->navigateur->fermer(banc->navigateur->pageCourante());
    test::attendre(zone);
    banc->fenetre.hide();
  }
}

void captureTemporaire(benchmark::State& etat) {
  for (auto _ : etat) {
    const Capture capture = test::attendre(banc->api.capturer(QStringLiteral("plein"), 0, temporaire()));
    etat.PauseTiming();
    test::attendre(banc->api.supprimer(capture.id));
    etat.ResumeTiming();
  }
}

void transfertPng(benchmark::State& etat) {
  const Capture capture = test::attendre(banc->api.capturer(QStringLiteral("plein"), 0, temporaire()));
  for (auto _ : etat) benchmark::DoNotOptimize(test::attendre(banc->api.imageBytes(capture.id)));
  test::attendre(banc->api.supprimer(capture.id));
}

void decodagePng(benchmark::State& etat) {
  const Capture capture = test::attendre(banc->api.capturer(QStringLiteral("plein"), 0, temporaire()));
  const QByteArray octets = test::attendre(banc->api.imageBytes(capture.id));
  for (auto _ : etat) benchmark::DoNotOptimize(QImage::fromData(octets));
  etat.counters["octets"] = static_cast<double>(octets.size());
  test::attendre(banc->api.supprimer(capture.id));
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  test::Xvfb xvfb({LARGEUR, HAUTEUR});
  // Sets the root background; its exit status on Xvfb is 1 whatever happens.
  executer({"display", "-window", "root", QUILLAX_FIXTURE_4K}, std::chrono::minutes(2));
  test::VariableTemporaire plateforme("QT_QPA_PLATFORM", "xcb");
  QApplication application(argc, argv);

  auto banc_local = std::make_unique<Banc>();
  banc = banc_local.get();
  if (!banc->moteur.moteur().attendre_pret()) {
    std::cerr << "Le moteur ne répond pas." << std::endl;
    return 1;
  }
  (new QVBoxLayout(&banc->fenetre))->addWidget(banc->navigateur);
  navigateurCle().attacher(banc->navigateur);
  banc->fenetre.resize(1200, 780);

  const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseRealTime(); };
  benchmark::RegisterBenchmark("raccourci_vers_selecteur", raccourciVersSelecteur)
      ->Unit(benchmark::kMillisecond)
      ->UseManualTime();
  ms(benchmark::RegisterBenchmark("capture_temporaire", captureTemporaire));
  ms(benchmark::RegisterBenchmark("transfert_png", transfertPng));
  ms(benchmark::RegisterBenchmark("decodage_png", decodagePng));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  navigateurCle().attacher(nullptr);
  return 0;
}
