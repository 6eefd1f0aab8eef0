// The area selector's repaint on one pointer move, over a 5120 × 2880 picture on a 2560 × 1440
// surface at device pixel ratio 2, a selection being dragged (target: under 8 ms).
//
// Painting alone, into an image of the surface's device size:
//   Direct        drawn directly: the picture scaled into the surface, then one even-odd shade;
//   Copies        the whole frame blitted from the pre-scaled clear and shaded copies;
//   Region        what the screen paints on a move: only the region that changed;
//   Ecran         the screen itself: the move event, then its frame painted over that region;
//   Preparer      making the copies, once per picture and surface size.
// On a real window (Qt's xcb platform, a private 5120 × 2880 Xvfb, QT_SCALE_FACTOR=2):
//   X11Mouvement  the move event to the frame on the X server (paint, flush, then a round trip);
//                 the counter "peinture_ms" is the painting of the frame alone;
//   X11CadreEntier the same for a repaint of the whole surface.
//   X11Loupe4K    the move to the frame on the X server for a 3840 × 2160 picture on a window of
//                 1920 × 1080 at ratio 2 (a 4K display at double density), the magnifier shown:
//                 /0 a drag's end moving, /1 the pointer moving before any drag (target: 8 ms).
// "Time" is the wall clock, "CPU" the whole process's (Qt's raster engine hands large fills and
// blits to its own threads), so a loaded machine shows in the gap between them.
// QUILLAX_BENCH_SANS_X=1 skips the X server (the X11 runs are then left out).
//   bench-selecteur --benchmark_repetitions=9 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>
#include <chrono>
#include <memory>
#include <optional>

#include "ecrans/selecteur_zone/peintre_selecteur.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "support/xvfb.hpp"

namespace {

using namespace quillax;
using Horloge = std::chrono::steady_clock;

constexpr QSize SURFACE(2560, 1440);
constexpr qreal RATIO = 2;
constexpr QSize IMAGE(5120, 2880);

// Something like a desktop: gradients and fine stripes.
QImage bureau() {
  QImage image(IMAGE, QImage::Format_RGB32);
  for (int y = 0; y < image.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x)
      ligne[x] = qRgb(x * 255 / IMAGE.width(), y * 255 / IMAGE.height(), ((x / 3 + y / 5) % 7) * 36);
  }
  return image;
}

const QImage& leBureau() {
  static const QImage image = bureau();
  return image;
}

const QByteArray& lePng() {
  static const QByteArray octets = [] {
    QByteArray png;
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    leBureau().save(&tampon, "PNG", 90);
    return png;
  }();
  return octets;
}

QImage ecranVide() {
  QImage ecran(SURFACE * RATIO, QImage::Format_ARGB32_Premultiplied);
  ecran.setDevicePixelRatio(RATIO);
  ecran.fill(Qt::black);
  return ecran;
}

// A drag from (600, 400), its end moving by a few pixels at each step.
QPointF finDuTrace(int pas) { return QPointF(1800 + (pas % 2) * 3, 1000 + (pas % 2) * 2); }

PeintreSelecteur trace(int pas, const ApercuSelecteur* apercu) {
  PeintreSelecteur peintre;
  peintre.image = &leBureau();
  peintre.debut = QPointF(600, 400);
  peintre.fin = finDuTrace(pas);
  peintre.pointeur = QPointF(600, 400);
  peintre.zone = _zoneImage(QSizeF(SURFACE), QSizeF(IMAGE), peintre.debut, peintre.fin);
  peintre.apercu = apercu;
  return peintre;
}

const ApercuSelecteur& lesCopies() {
  static const ApercuSelecteur apercu =
      ApercuSelecteur::preparer(leBureau(), _placementAppareil(QSizeF(SURFACE), QSizeF(IMAGE), RATIO));
  return apercu;
}

// With `region`, clipped to it in device pixels as a paint event's painter is.
void peindre(const PeintreSelecteur& peintre, QImage& ecran, const QRegion* region = nullptr) {
  QPainter canvas(&ecran);
  if (region) clipEnPixelsAppareil(canvas, *region, RATIO);
  peintre.paint(canvas, QSizeF(SURFACE), region ? *region : QRegion());
}

void BM_Direct(benchmark::State& etat) {
  QImage ecran = ecranVide();
  int pas = 0;
  for (auto _ : etat) peindre(trace(++pas, nullptr), ecran);
}

void BM_Copies(benchmark::State& etat) {
  QImage ecran = ecranVide();
  int pas = 0;
  for (auto _ : etat) peindre(trace(++pas, &lesCopies()), ecran);
}

void BM_Region(benchmark::State& etat) {
  QImage ecran = ecranVide();
  int pas = 0;
  peindre(trace(pas, &lesCopies()), ecran);
  qint64 pixels = 0;
  for (auto _ : etat) {
    const PeintreSelecteur avant = trace(pas, &lesCopies());
    const PeintreSelecteur apres = trace(++pas, &lesCopies());
    const QRegion region = _aRepeindre(avant, apres, QSizeF(SURFACE));
    peindre(apres, ecran, &region);
    for (const QRect& r : region) pixels += qint64(r.width()) * r.height();
  }
  etat.counters["pixels_logiques"] = benchmark::Counter(double(pixels), benchmark::Counter::kAvgIterations);
}

void BM_Preparer(benchmark::State& etat) {
  const PlacementAppareil placement = _placementAppareil(QSizeF(SURFACE), QSizeF(IMAGE), RATIO);
  for (auto _ : etat) benchmark::DoNotOptimize(ApercuSelecteur::preparer(leBureau(), placement));
}

// The screen, timing its frames wherever they are painted (its own widget, or the surface kept
// between captures under X11), and painting one into an image on demand.
class EcranMesure : public EcranSelecteurZone {
 public:
  using EcranSelecteurZone::EcranSelecteurZone;
  double peintureMs = 0;
  int peintures = 0;

  // `region` of the frame into `image`, clipped in device pixels as a paint event's painter is.
  void peindreDans(QImage& image, const QRegion& region) {
    QPainter canvas(&image);
    clipEnPixelsAppareil(canvas, region, RATIO);
    peindre(canvas, region);
  }
  void repeindreTout() { repeindre(rect()); }

 protected:
  void peindre(QPainter& canvas, const QRegion& region) override {
    const auto debut = Horloge::now();
    EcranSelecteurZone::peindre(canvas, region);
    peintureMs += std::chrono::duration<double, std::milli>(Horloge::now() - debut).count();
    ++peintures;
  }
};

// The screen with its picture decoded, not shown.
std::unique_ptr<EcranMesure> ecranPret() {
  auto ecran = std::make_unique<EcranMesure>(lePng());
  ecran->resize(SURFACE);
  while (!ecran->imagePrete()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  // The first frame asks for the copies at ratio 2.
  QImage image = ecranVide();
  ecran->peindreDans(image, QRect(QPoint(), SURFACE));
  while (!ecran->copiesPretes()) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  return ecran;
}

void envoyer(QWidget* ecran, QEvent::Type type, QPointF position, Qt::MouseButton bouton, Qt::MouseButtons boutons) {
  QMouseEvent evenement(type, position, ecran->mapToGlobal(position), bouton, boutons, Qt::NoModifier);
  QCoreApplication::sendEvent(ecran, &evenement);
}

void BM_Ecran(benchmark::State& etat) {
  const std::unique_ptr<EcranMesure> ecran = ecranPret();
  envoyer(ecran.get(), QEvent::MouseButtonPress, QPointF(600, 400), Qt::LeftButton, Qt::LeftButton);
  QImage image = ecranVide();
  ecran->peindreDans(image, QRect(QPoint(), SURFACE));
  int pas = 0;
  for (auto _ : etat) {
    const PeintreSelecteur avant = ecran->peintre();
    envoyer(ecran.get(), QEvent::MouseMove, finDuTrace(++pas), Qt::NoButton, Qt::LeftButton);
    const QRegion region = _aRepeindre(avant, ecran->peintre(), QSizeF(SURFACE));
    ecran->peindreDans(image, region);
  }
}

BENCHMARK(BM_Direct)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Copies)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Region)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Ecran)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
BENCHMARK(BM_Preparer)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// ---------------------------------------------------------------------------------------------
// On a real window

void synchroniserX();

// Runs the event loop until the screen has painted once more, then waits for the X server.
void jusquALaPeinture(EcranMesure& ecran, int avant) {
  QElapsedTimer limite;
  limite.start();
  while (ecran.peintures == avant && limite.elapsed() < 2000) QCoreApplication::processEvents();
  synchroniserX();
}

EcranMesure& ecranX11() {
  static EcranMesure* ecran = [] {
    auto* e = new EcranMesure(lePng());
    e->showFullScreen();
    QElapsedTimer limite;
    limite.start();
    while ((!e->imagePrete() || e->peintures == 0 || !e->windowHandle()->isExposed() || !e->copiesPretes()) &&
           limite.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    e->activateWindow();
    envoyer(e, QEvent::MouseButtonPress, QPointF(600, 400), Qt::LeftButton, Qt::LeftButton);
    jusquALaPeinture(*e, e->peintures);
    return e;
  }();
  return *ecran;
}

void BM_X11Mouvement(benchmark::State& etat) {
  EcranMesure& ecran = ecranX11();
  if (ecran.size() != SURFACE || ecran.devicePixelRatioF() != RATIO || !ecran.copiesPretes()) {
    etat.SkipWithError("la fenêtre n'a pas la taille attendue, ou pas ses copies");
    return;
  }
  int pas = 0;
  const double peintureAvant = ecran.peintureMs;
  const int peinturesAvant = ecran.peintures;
  for (auto _ : etat) {
    const int avant = ecran.peintures;
    envoyer(&ecran, QEvent::MouseMove, finDuTrace(++pas), Qt::NoButton, Qt::LeftButton);
    jusquALaPeinture(ecran, avant);
  }
  etat.counters["peinture_ms"] =
      (ecran.peintureMs - peintureAvant) / std::max(1, ecran.peintures - peinturesAvant);
}

void BM_X11CadreEntier(benchmark::State& etat) {
  EcranMesure& ecran = ecranX11();
  const double peintureAvant = ecran.peintureMs;
  const int peinturesAvant = ecran.peintures;
  for (auto _ : etat) {
    const int avant = ecran.peintures;
    ecran.repeindreTout();
    jusquALaPeinture(ecran, avant);
  }
  etat.counters["peinture_ms"] =
      (ecran.peintureMs - peintureAvant) / std::max(1, ecran.peintures - peinturesAvant);
}

constexpr QSize SURFACE_4K(1920, 1080);

// A 4K desktop at double density: the shared surface goes to this screen, which is left for the
// last of the runs.
EcranMesure& ecranX11_4K() {
  static EcranMesure* ecran = [] {
    QImage image = leBureau().copy(QRect(QPoint(), SURFACE_4K * RATIO));
    QByteArray octets;
    QBuffer tampon(&octets);
    tampon.open(QIODevice::WriteOnly);
    image.save(&tampon, "PNG", 90);
    auto* e = new EcranMesure(octets);
    e->setGeometry(QRect(QPoint(0, 0), SURFACE_4K));
    e->show();
    QElapsedTimer limite;
    limite.start();
    while ((!e->imagePrete() || e->peintures == 0 || !e->windowHandle()->isExposed() || !e->copiesPretes()) &&
           limite.elapsed() < 20000)
      QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    e->activateWindow();
    return e;
  }();
  return *ecran;
}

void BM_X11Loupe4K(benchmark::State& etat) {
  EcranMesure& ecran = ecranX11_4K();
  if (ecran.size() != SURFACE_4K || ecran.devicePixelRatioF() != RATIO || !ecran.copiesPretes()) {
    etat.SkipWithError("la fenêtre n'a pas la taille attendue, ou pas ses copies");
    return;
  }
  const bool survol = etat.range(0) == 1;
  const QPointF depart(500, 300);
  if (!survol) {
    envoyer(&ecran, QEvent::MouseButtonPress, depart, Qt::LeftButton, Qt::LeftButton);
    jusquALaPeinture(ecran, ecran.peintures);
  }
  int pas = 0;
  const double peintureAvant = ecran.peintureMs;
  const int peinturesAvant = ecran.peintures;
  for (auto _ : etat) {
    const int avant = ecran.peintures;
    ++pas;
    const QPointF fin(1400 + (pas % 2) * 3, 800 + (pas % 2) * 2);
    envoyer(&ecran, QEvent::MouseMove, fin, Qt::NoButton, survol ? Qt::NoButton : Qt::LeftButton);
    jusquALaPeinture(ecran, avant);
  }
  if (!survol) {
    // Released over a zone of under four pixels, nothing is chosen and the next run starts afresh.
    envoyer(&ecran, QEvent::MouseMove, depart + QPointF(1, 1), Qt::NoButton, Qt::LeftButton);
    envoyer(&ecran, QEvent::MouseButtonRelease, depart + QPointF(1, 1), Qt::LeftButton, Qt::NoButton);
  }
  if (!ecran.peintre().loupe) etat.SkipWithError("la loupe n'est pas montrée");
  etat.counters["peinture_ms"] =
      (ecran.peintureMs - peintureAvant) / std::max(1, ecran.peintures - peinturesAvant);
}

}  // namespace

#include <X11/Xlib.h>

namespace {

void synchroniserX() {
  if (auto* x11 = qApp->nativeInterface<QNativeInterface::QX11Application>()) XSync(x11->display(), False);
}

}  // namespace

int main(int argc, char** argv) {
  const bool avecX = !qEnvironmentVariableIsSet("QUILLAX_BENCH_SANS_X");
  std::unique_ptr<quillax::test::Xvfb> xvfb;
  if (avecX) {
    xvfb = std::make_unique<quillax::test::Xvfb>(quillax::test::OptionsXvfb{IMAGE.width(), IMAGE.height()});
    qputenv("QT_QPA_PLATFORM", "xcb");
    qputenv("QT_SCALE_FACTOR", "2");
  } else if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  QApplication application(argc, argv);
  if (avecX) {
    benchmark::RegisterBenchmark("BM_X11Mouvement", BM_X11Mouvement)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BM_X11CadreEntier", BM_X11CadreEntier)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
    benchmark::RegisterBenchmark("BM_X11Loupe4K", BM_X11Loupe4K)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();
  }
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
