// From the area capture's start, the window hidden, to the first frame of the selector that
// shows the picture, on an Xvfb screen of 3840 × 2160 showing a realistic desktop with a real
// engine. Its counters split that road: until the selector is pushed (the engine's temporary
// capture, the transfer of its pixels, the window going full screen), the reading of the pixels,
// then the first frame with the picture. The other benchmarks time the first steps alone: the
// temporary capture with its pixels shared and read back, as the selector has it, and the
// older road for other callers: the temporary capture as PNG, its transfer and its decoding.
//   bench-zone --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QImage>
#include <QLabel>
#include <QScreen>
#include <QThreadPool>
#include <QTimer>
#include <QVBoxLayout>
#include <chrono>
#include <functional>
#include <iostream>
#include <memory>
#include <utility>

#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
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
  ServiceCapture service{api, controle, horlogeSysteme(), ecransCaptureReels()};
};
Banc* banc = nullptr;

OptionsCapture temporaire() {
  OptionsCapture options;
  options.ephemere = true;
  return options;
}

double millisecondes(const QElapsedTimer& chrono) { return static_cast<double>(chrono.nsecsElapsed()) / 1e6; }

// When the selector was pushed (the picture's bytes in hand, the window full screen), had its
// picture decoded and painted it; from the start of the capture.
struct Jalons {
  double pousse = 0;
  double decodee = 0;
  double peinte = 0;
};

// Calls back with each selector as the page stack takes it in, before it can paint.
class GuetSelecteur : public QObject {
 public:
  explicit GuetSelecteur(std::function<void(EcranSelecteurZone*)> vu) : vu_(std::move(vu)) {
    banc->navigateur->installEventFilter(this);
  }
  ~GuetSelecteur() override { banc->navigateur->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override {
    if (evenement->type() == QEvent::ChildAdded)
      if (auto* selecteur = qobject_cast<EcranSelecteurZone*>(static_cast<QChildEvent*>(evenement)->child()))
        vu_(selecteur);
    return QObject::eventFilter(objet, evenement);
  }

 private:
  std::function<void(EcranSelecteurZone*)> vu_;
};

// The capture service's road, window hidden: no 350 ms wait on it.
void raccourciVersSelecteur(benchmark::State& etat) {
  Jalons total;
  for (auto _ : etat) {
    QElapsedTimer chrono;
    QEventLoop boucle;
    Jalons suivis;
    GuetSelecteur guet([&](EcranSelecteurZone* selecteur) {
      suivis.pousse = millisecondes(chrono);
      QObject::connect(selecteur, &EcranSelecteurZone::imageDecodee, &boucle,
                       [&] { suivis.decodee = millisecondes(chrono); });
      QObject::connect(selecteur, &EcranSelecteurZone::imagePeinte, &boucle, [&] {
        suivis.peinte = millisecondes(chrono);
        boucle.quit();
      });
    });
    chrono.start();
    Tache<void> zone = banc->service.capturerZone();
    // The event loop itself: a wait that naps between turns would add its naps to every step.
    QTimer::singleShot(30000, &boucle, &QEventLoop::quit);
    boucle.exec();
    if (suivis.peinte == 0) {
      etat.SkipWithError("le sélecteur n'a pas montré l'image");
      break;
    }
    etat.SetIterationTime(suivis.peinte / 1e3);
    total.pousse += suivis.pousse;
    total.decodee += suivis.decodee - suivis.pousse;
    total.peinte += suivis.peinte - suivis.decodee;
    banc->navigateur->fermer(banc->navigateur->pageCourante());
    test::attendre(zone);
    banc->fenetre.hide();
    // The selector's copies for fast frames are still being made; a user does not start the
    // next capture within that time, so the next round does not share the cores with them.
    QThreadPool::globalInstance()->waitForDone();
  }
  const auto moyenne = benchmark::Counter::kAvgIterations;
  etat.counters["capture_transfert_ms"] = benchmark::Counter(total.pousse, moyenne);
  etat.counters["decodage_ms"] = benchmark::Counter(total.decodee, moyenne);
  etat.counters["premiere_image_ms"] = benchmark::Counter(total.peinte, moyenne);
}

void captureTemporaire(benchmark::State& etat) {
  for (auto _ : etat) {
    const Capture capture = test::attendre(banc->api.capturer(QStringLiteral("plein"), 0, temporaire()));
    etat.PauseTiming();
    test::attendre(banc->api.supprimer(capture.id));
    etat.ResumeTiming();
  }
}

// The selector's own road: the grab handed raw through a shared file, then read back.
void captureTemporairePartagee(benchmark::State& etat) {
  OptionsCapture options = temporaire();
  options.pixelsPartages = true;
  for (auto _ : etat) {
    const Capture capture = test::attendre(banc->api.capturer(QStringLiteral("plein"), 0, options));
    etat.PauseTiming();
    if (!capture.pixels) {
      etat.SkipWithError("le moteur n'a pas partagé les pixels");
      break;
    }
    const std::shared_ptr<PixelsPartages> pixels = PixelsPartages::ouvrir(*capture.pixels);
    etat.ResumeTiming();
    benchmark::DoNotOptimize(pixels->lire());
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

// Fails loudly when the fixture did not reach the screen: an empty desktop compresses and
// decodes in a fraction of the time.
bool fondVisible() {
  const QImage fond = QGuiApplication::primaryScreen()->grabWindow(0).toImage();
  int differents = 0;
  for (qsizetype i = 1; i < qsizetype(fond.width()) * fond.height(); i += 997)
    differents += fond.pixel(int(i % fond.width()), int(i / fond.width())) != fond.pixel(0, 0);
  return differents > 100;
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
  if (!fondVisible()) {
    std::cerr << "L'image " << QUILLAX_FIXTURE_4K << " n'est pas affichée." << std::endl;
    return 1;
  }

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
  ms(benchmark::RegisterBenchmark("capture_temporaire_partagee_et_lue", captureTemporairePartagee));
  ms(benchmark::RegisterBenchmark("transfert_png", transfertPng));
  ms(benchmark::RegisterBenchmark("decodage_png", decodagePng));

  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  navigateurCle().attacher(nullptr);
  return 0;
}
