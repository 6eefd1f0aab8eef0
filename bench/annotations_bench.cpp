// Annotation drawing over a 2880 × 1800 capture with twenty objects, four of them blur masks
// and two pixelation masks: flattening it for saving, and one frame of the editor's view at
// half scale. "SansCache" runs start from an image the mask cache has never seen, as after
// loading a capture or at each step of dragging a mask; the others find the blurred masks
// kept from the previous run, as on every other repaint.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QPainter>
#include <cmath>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/peintre_editeur.hpp"
#include "annotations/rendu.hpp"
#include "annotations/texte.hpp"

namespace {

using namespace quillax::annotations;

// Something like a desktop: gradients and fine stripes.
QImage capture() {
  QImage image(2880, 1800, QImage::Format_ARGB32_Premultiplied);
  for (int y = 0; y < image.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(image.scanLine(y));
    for (int x = 0; x < image.width(); ++x) {
      // At x = 1440, y = 900 this gives red 127, green 127 and blue ((480 + 180) % 7) * 36 = 72.
      // The blue steps are 3 pixels wide and 5 rows high, which leaves fine detail for the masks
      // to work on. qRgb sets full opacity, so the values are already valid as premultiplied ones.
      ligne[x] = qRgb(x * 255 / 2880, y * 255 / 1800, ((x / 3 + y / 5) % 7) * 36);
    }
  }
  return image;
}

// A wavy stroke: points 6 pixels apart, swinging 40 pixels above and below the start. Sixty points
// from x = 300 end at x = 300 + 59 * 6 = 654, after nearly two waves.
QList<QPointF> trace(QPointF depart, int points) {
  QList<QPointF> liste;
  for (int i = 0; i < points; ++i) liste.append(depart + QPointF(i * 6, 40 * std::sin(i / 5.0)));
  return liste;
}

ListeAnnotations scene() {
  ListeAnnotations objets;
  // Taken by value and moved, since a unique_ptr cannot be copied; `auto` lets one lambda accept
  // each kind of object.
  const auto ajouter = [&](auto objet) { objets.push_back(std::move(objet)); };
  // The last argument tells the two kinds of mask apart: false for the four blurred ones, true for
  // the two pixelated ones.
  ajouter(std::make_unique<Masque>(QRectF(100, 100, 400, 120), false));
  ajouter(std::make_unique<Masque>(QRectF(700, 300, 300, 300), false));
  ajouter(std::make_unique<Masque>(QRectF(1200, 900, 600, 80), false));
  ajouter(std::make_unique<Masque>(QRectF(2300, 1100, 240, 400), false));
  ajouter(std::make_unique<Masque>(QRectF(150, 1300, 500, 200), true));
  ajouter(std::make_unique<Masque>(QRectF(1900, 200, 200, 150), true));
  ajouter(std::make_unique<Crayon>(trace({300, 700}, 60), 0xFFD43A2Fu, 6));
  ajouter(std::make_unique<Crayon>(trace({1500, 1500}, 80), 0xFF2B5FD9u, 4));
  ajouter(std::make_unique<Ligne>(QPointF(100, 1700), QPointF(900, 1600), false, 0xFF1B1B1Bu, 5));
  ajouter(std::make_unique<Ligne>(QPointF(2000, 600), QPointF(2700, 700), false, 0xFF1B1B1Bu, 3));
  ajouter(std::make_unique<Ligne>(QPointF(70, 320), QPointF(330, 110), true, 0xFFD43A2Fu, 6));
  ajouter(std::make_unique<Ligne>(QPointF(1400, 400), QPointF(1100, 800), true, 0xFFD43A2Fu, 10));
  // This is object 12, which dessinerCadre() picks by its index. Adding or removing an object
  // above this line would hand another one to the painter.
  ajouter(std::make_unique<Forme>(QRectF(600, 1000, 500, 300), QStringLiteral("rectangle"),
                                  0xFF2B5FD9u, 7));
  ajouter(std::make_unique<Forme>(QRectF(2400, 200, 300, 200), QStringLiteral("rectangle"),
                                  0xFFD43A2Fu, 7));
  ajouter(std::make_unique<Forme>(QRectF(1700, 1300, 400, 250), QStringLiteral("ellipse"),
                                  0xFF2B5FD9u, 7));
  ajouter(std::make_unique<Forme>(QRectF(400, 500, 900, 60), QStringLiteral("surligneur"),
                                  0xFFFFEB3Bu, 7));
  ajouter(
      std::make_unique<Texte>(QPointF(1000, 100), QStringLiteral("Cliquez ici"), 64, 0xFFD43A2Fu));
  ajouter(std::make_unique<Texte>(QPointF(200, 900), QStringLiteral("Deux lignes\nde texte"), 48,
                                  0xFFFFFFFFu));
  ajouter(std::make_unique<Numero>(QPointF(500, 400), 1, 48, 0xFFD43A2Fu));
  ajouter(std::make_unique<Numero>(QPointF(1600, 700), 12, 48, 0xFFD43A2Fu));
  return objets;
}

// Members are initialised in the order they are declared, so `image` must stay ahead of the
// pixelated copy made from it.
struct Scene {
  QImage image = capture();
  QImage imagePixelisee = creerImagePixelisee(image);
  ListeAnnotations objets = scene();
};

// Built on the first call and shared by the four benchmarks. A global object would be built before
// main() creates the QGuiApplication that text needs.
const Scene& laScene() {
  static const Scene s;
  return s;
}

// The image comes apart from the scene so that a run can pass a fresh copy of it. The offset
// centres the capture: on a 1500 × 960 screen, its half-size 1440 × 900 leaves a margin of 30
// pixels on each side.
void dessinerCadre(const QImage& image, const Scene& s, QImage& ecran) {
  const double echelle = 0.5;
  const _PeintreEditeur peintre{image,
                                s.imagePixelisee,
                                s.objets,
                                nullptr,
                                s.objets[12].get(),
                                std::nullopt,
                                echelle,
                                QPointF((ecran.width() - image.width() * echelle) / 2,
                                        (ecran.height() - image.height() * echelle) / 2),
                                QColor(0x2B5FD9)};
  // Erases the previous frame, and on the first call the undefined pixels of a new QImage.
  ecran.fill(Qt::white);
  QPainter canvas(&ecran);
  peintre.paint(canvas);
}

void BM_Aplatir(benchmark::State& etat) {
  const Scene& s = laScene();
  // An untimed run fills the mask cache, so that the first measured one already finds the blurred
  // masks.
  aplatir(s.image, s.objets, s.imagePixelisee);
  for (auto _ : etat) benchmark::DoNotOptimize(aplatir(s.image, s.objets, s.imagePixelisee));
}

void BM_AplatirSansCache(benchmark::State& etat) {
  const Scene& s = laScene();
  for (auto _ : etat) {
    etat.PauseTiming();
    // copy() duplicates the pixels into a distinct image, whereas a plain assignment would share
    // the data of the one already seen. The timer is paused because this moves 2880 * 1800 * 4
    // bytes, about 20.7 MB.
    const QImage neuve = s.image.copy();
    etat.ResumeTiming();
    benchmark::DoNotOptimize(aplatir(neuve, s.objets, s.imagePixelisee));
  }
}

void BM_CadreEditeur(benchmark::State& etat) {
  const Scene& s = laScene();
  QImage ecran(1500, 960, QImage::Format_ARGB32_Premultiplied);
  // Same warm-up as in BM_Aplatir, through the editor's painter this time.
  dessinerCadre(s.image, s, ecran);
  for (auto _ : etat) dessinerCadre(s.image, s, ecran);
}

void BM_CadreEditeurSansCache(benchmark::State& etat) {
  const Scene& s = laScene();
  QImage ecran(1500, 960, QImage::Format_ARGB32_Premultiplied);
  for (auto _ : etat) {
    etat.PauseTiming();
    // Only the frame is to be timed, not the copy that makes the cache miss.
    const QImage neuve = s.image.copy();
    etat.ResumeTiming();
    dessinerCadre(neuve, s, ecran);
  }
}

BENCHMARK(BM_Aplatir)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AplatirSansCache)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadreEditeur)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadreEditeurSansCache)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // Text layout needs a QGuiApplication; no display is needed to draw into images.
  if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
  // Takes the benchmark library's own options out of argv first; whatever is left is refused, Qt
  // options included, as the application is only created afterwards.
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  // Must come after the platform variable is set, which it reads when constructed, and before the
  // benchmarks, which lay out text.
  QGuiApplication application(argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
