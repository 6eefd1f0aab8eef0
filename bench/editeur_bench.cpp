// The annotation editor on a 2880 × 1800 capture:
// - Ouverture: from the editor's push on the page stack to its first frame showing the
//   image, with a real engine serving the capture (download, decode, reduced copies, layout).
// - GlisserFlou: each step of drawing a blur mask growing to 1400 × 900 image pixels at view
//   scale 0.5, painted by the canvas: the time is that of the 30 steps of one drag, "pire_ms"
//   the slowest step, "pire_cpu_ms" the most processor time one step took.
//   "Exact" paints every step with the exact blur, as the view did before its preview.
// - CadreCrayon: one frame of the canvas with a pen stroke of 2,000 points being drawn over
//   20 other objects.
// - Enregistrer: a press on "Enregistrer" with 20 objects (four blur and two pixelation
//   masks among them) until the engine's answer is in, with a real engine; "pire_arret_ms" is
//   the longest the event loop went without turning during the save, "pire_arret_cpu_ms" the
//   most processor time the interface thread spent in one turn.
// - Cadre400 (on a 3840 × 2160 capture): a frame at 400 % that draws the image and the objects
//   again (two 400 × 300 blur masks, one pixelation mask, a 2,000-point pen stroke, three texts
//   and thirteen other objects), the view centred on the masks (target: 8 ms).
// - PasDeZoom: one wheel notch with Ctrl, from the event to the painted frame, between 400 %
//   and 500 % over the same objects (target: 16 ms).
// - PageHaute: the application's memory with a 1920 × 30,000 scrolling capture open in the
//   editor and scrolled from its top to its bottom, above the memory it held before the
//   editor opened: "rss_Mo" at the end, "pic_Mo" its peak meanwhile (target: 200 MB).
// - PasDefilement: one step of 144 px down a 1920 × 30,000 page (held as the editor holds an
//   opaque tall page, 3 bytes a pixel) in a view of 1920 × 1080, from the scroll bar's move
//   to the painted frame; "pire_ms" the slowest step (target: well under 16 ms).
//   bench-editeur --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QPainter>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWheelEvent>
#include <QScrollBar>
#include <cmath>
#include <ctime>
#include <fstream>
#include <string>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/rendu.hpp"
#include "annotations/texte.hpp"
#include "ecrans/editeur/vue_haute.hpp"
#include "editeur/moteur_editeur.hpp"

namespace {

using namespace quillax;
using namespace quillax::annotations;

QImage capture2880() {
  const QImage bureau(QStringLiteral(QUILLAX_FIXTURE_4K));
  if (bureau.isNull()) return test::imageEssai(2880, 1800);
  return bureau.copy(0, 0, 2880, 1800).convertToFormat(QImage::Format_RGB32);
}

// This thread's processor time in milliseconds: what a step costs, whatever else the
// machine runs.
double cpuFil() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// The canvas size that shows 2880 × 1800 at scale 0.5: 1440 × 900 inside the margins.
const QSize tailleCanvas(1440 + 2 * CanvasEditeur::marge, 900 + 2 * CanvasEditeur::marge);

struct Canvas {
  ModeleEditeur modele;
  CanvasEditeur canvas{modele, [](std::optional<QString>) -> Tache<std::optional<QString>> { co_return std::nullopt; }};
  QImage ecran{tailleCanvas, QImage::Format_ARGB32_Premultiplied};

  explicit Canvas(const QImage& image, bool apercu = true) {
    canvas.resize(tailleCanvas);
    modele.charger({}, image.size());
    canvas.definirImages(image, creerImagePixelisee(image), apercu ? ApercuFlou(image) : ApercuFlou());
  }
  void peindre() { canvas.render(&ecran); }
};

// This process's resident memory now and its peak, in MB, from /proc.
std::pair<double, double> memoire() {
  std::ifstream statut("/proc/self/status");
  double rss = 0;
  double pic = 0;
  for (std::string ligne; std::getline(statut, ligne);) {
    if (ligne.rfind("VmRSS:", 0) == 0) rss = std::stod(ligne.substr(6)) / 1024.0;
    if (ligne.rfind("VmHWM:", 0) == 0) pic = std::stod(ligne.substr(6)) / 1024.0;
  }
  return {rss, pic};
}

// A page 30,000 px high of desktop pictures, each copy tinted so that none repeats.
QImage pageHaute() {
  const QImage bureau = QImage(QStringLiteral(QUILLAX_FIXTURE_4K)).convertToFormat(QImage::Format_RGB32);
  QImage page(1920, 30000, QImage::Format_RGB32);
  QPainter peintre(&page);
  for (int y = 0, copie = 0; y < page.height(); y += 2160, ++copie) {
    peintre.drawImage(0, y, bureau, 0, 0, 1920, 2160);
    peintre.fillRect(0, y, 1920, 2160, QColor(copie * 17 % 256, 40, 90, 40));
  }
  return page;
}

void BM_PageHaute(benchmark::State& etat) {
  test::EnvironnementIsole isolement;
  test::MoteurEditeur moteur;
  const Capture capture = moteur.importer(pageHaute());
  QWidget* racine = new QWidget;
  Navigateur navigateur(racine);
  navigateur.resize(1200, 780);
  navigateur.show();
  QCoreApplication::processEvents();
  for (auto _ : etat) {
    // The page made for the import is gone: the peak starts again from here.
    std::ofstream("/proc/self/clear_refs") << "5";
    const auto [repos, pic_repos] = memoire();
    auto* editeur = new EcranEditeur(capture, moteur.api());
    bool peint = false;
    QObject::connect(editeur->canvas(), &CanvasEditeur::peint, [&] { peint = true; });
    Tache<void> attente = navigateur.empiler(editeur);
    QElapsedTimer chrono;
    chrono.start();
    while (!peint && chrono.elapsed() < 20000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    if (!peint) etat.SkipWithError("pas de premier cadre");
    // Down the whole page, a screen at a time.
    for (QScrollBar* barre : editeur->findChildren<QScrollBar*>()) {
      if (barre->orientation() != Qt::Vertical || barre->maximum() <= 0) continue;
      for (int v = 0; v <= barre->maximum(); v += barre->pageStep()) {
        barre->setValue(v);
        QCoreApplication::processEvents();
      }
    }
    const auto [rss, pic] = memoire();
    etat.counters["rss_Mo"] = rss - repos;
    etat.counters["pic_Mo"] = pic - repos;
    navigateur.fermer(editeur);
    QCoreApplication::processEvents();
  }
}

void BM_PasDefilement(benchmark::State& etat) {
  const QImage page = pageHaute().convertToFormat(QImage::Format_RGB888);
  ModeleEditeur modele;
  auto* canvas =
      new CanvasEditeur(modele, [](std::optional<QString>) -> Tache<std::optional<QString>> { co_return std::nullopt; });
  VueHaute vue(canvas);
  vue.resize(1920 + vue.verticalScrollBar()->sizeHint().width(), 1080);
  vue.show();
  modele.charger({}, page.size());
  canvas->definirImages(page, creerImagePixelisee(page), ApercuFlou(page));
  vue.definirImage(page.size(), 1080);
  QCoreApplication::processEvents();
  QScrollBar* barre = vue.verticalScrollBar();
  if (barre->maximum() <= 0 || vue.viewport()->width() != 1920) etat.SkipWithError("vue haute de 1920 px attendue");
  bool peint = false;
  QObject::connect(canvas, &CanvasEditeur::peint, [&] { peint = true; });
  double pire = 0;
  for (auto _ : etat) {
    if (barre->value() + 144 > barre->maximum()) {
      etat.PauseTiming();
      barre->setValue(0);
      QCoreApplication::processEvents();
      etat.ResumeTiming();
    }
    QElapsedTimer chrono;
    chrono.start();
    peint = false;
    barre->setValue(barre->value() + 144);
    while (!peint) QCoreApplication::processEvents();
    pire = std::max(pire, chrono.nsecsElapsed() / 1e6);
  }
  etat.counters["pire_ms"] = pire;
}

void BM_Ouverture(benchmark::State& etat) {
  test::EnvironnementIsole isolement;
  test::MoteurEditeur moteur;
  const Capture capture = moteur.importer(capture2880());
  QWidget* racine = new QWidget;
  Navigateur navigateur(racine);
  navigateur.resize(1200, 780);
  navigateur.show();
  for (auto _ : etat) {
    QElapsedTimer chrono;
    chrono.start();
    auto* editeur = new EcranEditeur(capture, moteur.api());
    bool peint = false;
    QObject::connect(editeur->canvas(), &CanvasEditeur::peint, [&] { peint = true; });
    Tache<void> attente = navigateur.empiler(editeur);
    while (!peint && chrono.elapsed() < 10000) QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    etat.SetIterationTime(chrono.nsecsElapsed() / 1e9);
    if (!peint) etat.SkipWithError("pas de premier cadre");
    navigateur.fermer(editeur);
    QCoreApplication::processEvents();
  }
}

void glisserFlou(benchmark::State& etat, bool apercu) {
  const QImage image = capture2880();
  Canvas c(image, apercu);
  c.modele.choisirOutil(Outil::flou);
  double pire = 0;
  double pireCpu = 0;
  for (auto _ : etat) {
    // A fresh image each time: no blur of an earlier run is found in the cache.
    etat.PauseTiming();
    const QImage neuve = image.copy();
    c.canvas.definirImages(neuve, creerImagePixelisee(neuve), apercu ? ApercuFlou(neuve) : ApercuFlou());
    c.modele.debutGlisser({700, 450}, 8);
    etat.ResumeTiming();
    for (int i = 1; i <= 30; ++i) {
      QElapsedTimer chrono;
      chrono.start();
      const double cpu = cpuFil();
      c.modele.majGlisser(QPointF(700 + 1400 * i / 30.0, 450 + 900 * i / 30.0), {});
      c.peindre();
      pire = std::max(pire, chrono.nsecsElapsed() / 1e6);
      pireCpu = std::max(pireCpu, cpuFil() - cpu);
    }
    etat.PauseTiming();
    c.modele.finGlisser();
    c.modele.annuler();
    etat.ResumeTiming();
  }
  etat.counters["pire_ms"] = pire;
  etat.counters["pire_cpu_ms"] = pireCpu;
}

void BM_GlisserFlou(benchmark::State& etat) { glisserFlou(etat, true); }
void BM_GlisserFlouExact(benchmark::State& etat) { glisserFlou(etat, false); }

// 20 objects (two of them masks), then a pen stroke of `points` points being drawn.
void remplir(Canvas& c, int points) {
  const auto poser = [&](Outil outil, QPointF de, QPointF a) {
    c.modele.choisirOutil(outil);
    c.modele.debutGlisser(de, 8);
    c.modele.majGlisser(a, a - de);
    c.modele.finGlisser();
  };
  for (int i = 0; i < 3; ++i) {
    poser(Outil::rectangle, {100.0 + i * 300, 100}, {300.0 + i * 300, 300});
    poser(Outil::ellipse, {100.0 + i * 300, 400}, {300.0 + i * 300, 600});
    poser(Outil::fleche, {100.0 + i * 300, 700}, {300.0 + i * 300, 900});
    poser(Outil::ligne, {100.0 + i * 300, 1000}, {300.0 + i * 300, 1100});
    poser(Outil::surligneur, {1200.0 + i * 300, 100}, {1400.0 + i * 300, 150});
  }
  poser(Outil::flou, {1200, 300}, {1600, 600});
  poser(Outil::pixel, {1700, 300}, {2100, 600});
  c.modele.ajouterTexte({1200, 800}, QStringLiteral("Cliquez ici"));
  c.modele.ajouterTexte({1200, 1000}, QStringLiteral("Deux lignes\nde texte"));
  c.modele.choisirOutil(Outil::numero);
  c.modele.toucher({2200, 1000}, 8);
  c.modele.choisirOutil(Outil::crayon);
  c.modele.debutGlisser({100, 1300}, 8);
  for (int i = 1; i < points; ++i) c.modele.majGlisser({100 + i * 1.3, 1300 + 150 * std::sin(i / 40.0)}, {});
  // The masks' exact blurs are made once, off the interface thread, before the frames.
  for (int i = 0; i < 200; ++i) {
    c.peindre();
    QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
  }
}

void BM_CadreCrayon(benchmark::State& etat) {
  Canvas c(capture2880());
  remplir(c, 2000);
  if (c.modele.annotations().size() != 20) etat.SkipWithError("20 objets attendus");
  // Each frame follows one more point, as during the drag.
  int i = 2000;
  for (auto _ : etat) {
    c.modele.majGlisser({100 + (i % 2000) * 1.3, 1300 + 150 * std::cos(i / 40.0)}, {});
    ++i;
    c.peindre();
  }
}

// The same stroke once finished: a frame that draws the image and all 21 objects again, as
// after any change of the saved objects; the stroke, unchanged, comes from its kept picture.
void BM_CadreToutRedessine(benchmark::State& etat) {
  Canvas c(capture2880());
  remplir(c, 2000);
  c.modele.finGlisser();
  const QString objets = c.modele.serialiser();
  for (auto _ : etat) {
    etat.PauseTiming();
    c.modele.restaurer(objets);
    etat.ResumeTiming();
    c.peindre();
  }
}

// 20 objects over the whole capture, four blur and two pixelation masks among them.
void vingtObjets(ModeleEditeur& modele) {
  const auto poser = [&](Outil outil, QPointF de, QPointF a) {
    modele.choisirOutil(outil);
    modele.debutGlisser(de, 8);
    modele.majGlisser(a, a - de);
    modele.finGlisser();
  };
  for (int i = 0; i < 4; ++i) poser(Outil::flou, {100.0 + i * 650, 100}, {600.0 + i * 650, 500});
  for (int i = 0; i < 2; ++i) poser(Outil::pixel, {100.0 + i * 650, 600}, {600.0 + i * 650, 1000});
  for (int i = 0; i < 3; ++i) {
    poser(Outil::rectangle, {1400.0 + i * 400, 600}, {1700.0 + i * 400, 900});
    poser(Outil::ellipse, {100.0 + i * 400, 1100}, {400.0 + i * 400, 1400});
    poser(Outil::fleche, {1400.0 + i * 400, 1100}, {1700.0 + i * 400, 1400});
  }
  poser(Outil::crayon, {100, 1500}, {2700, 1700});
  poser(Outil::surligneur, {100, 1720}, {1500, 1760});
  modele.ajouterTexte({1600, 1500}, QStringLiteral("Cliquez ici"));
  modele.ajouterTexte({2200, 1500}, QStringLiteral("Deux lignes\nde texte"));
  modele.choisirOutil(Outil::numero);
  modele.toucher({2700, 200}, 8);
}

QImage capture4K() {
  const QImage bureau(QStringLiteral(QUILLAX_FIXTURE_4K));
  if (bureau.isNull()) return test::imageEssai(3840, 2160);
  return bureau.convertToFormat(QImage::Format_RGB32);
}

// The objects of the 400 % frame, the masks side by side around (1900, 1000).
void objetsZoom(ModeleEditeur& modele) {
  const auto poser = [&](Outil outil, QPointF de, QPointF a) {
    modele.choisirOutil(outil);
    modele.debutGlisser(de, 8);
    modele.majGlisser(a, a - de);
    modele.finGlisser();
  };
  poser(Outil::flou, {1500, 850}, {1900, 1150});
  poser(Outil::flou, {1910, 850}, {2310, 1150});
  poser(Outil::pixel, {1700, 1160}, {2100, 1460});
  modele.choisirOutil(Outil::crayon);
  modele.debutGlisser({200, 1700}, 8);
  for (int i = 1; i < 2000; ++i) modele.majGlisser({200 + i * 1.7, 1700 + 200 * std::sin(i / 40.0)}, {});
  modele.finGlisser();
  modele.ajouterTexte({1600, 700}, QStringLiteral("Cliquez ici"));
  modele.ajouterTexte({2000, 700}, QStringLiteral("Deux lignes\nde texte"));
  modele.ajouterTexte({1750, 1300}, QStringLiteral("Flou"));
  for (int i = 0; i < 3; ++i) {
    poser(Outil::rectangle, {1450.0 + i * 300, 800}, {1700.0 + i * 300, 1000});
    poser(Outil::ellipse, {1450.0 + i * 300, 1050}, {1700.0 + i * 300, 1250});
    poser(Outil::fleche, {1400.0 + i * 350, 1300}, {1650.0 + i * 350, 1100});
  }
  poser(Outil::ligne, {1500, 1200}, {2300, 1220});
  poser(Outil::surligneur, {1550, 900}, {2250, 940});
  modele.choisirOutil(Outil::numero);
  modele.toucher({1880, 1000}, 8);
  modele.toucher({1950, 1000}, 8);
}

// A canvas at 400 % centred on the masks, their exact blurs made.
struct CanvasZoome {
  Canvas c{capture4K()};
  bool pret = false;
  CanvasZoome() {
    objetsZoom(c.modele);
    c.canvas.centPourCent();
    c.canvas.zoomerPas(std::log(4.0) / std::log(VueEditeur::PAS_ZOOM));
    c.canvas.centrerSur({1905, 1000});
    for (int i = 0; i < 200; ++i) {
      c.peindre();
      QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    pret = c.modele.annotations().size() == 20 && std::abs(c.canvas.echelle() - 4) < 1e-9;
  }
};

void BM_Cadre400(benchmark::State& etat) {
  CanvasZoome z;
  if (!z.pret) etat.SkipWithError("20 objets à 400 % attendus");
  const QString objets = z.c.modele.serialiser();
  for (auto _ : etat) {
    etat.PauseTiming();
    z.c.modele.restaurer(objets);
    etat.ResumeTiming();
    z.c.peindre();
  }
}

void BM_PasDeZoom(benchmark::State& etat) {
  CanvasZoome z;
  if (!z.pret) etat.SkipWithError("20 objets à 400 % attendus");
  const QPointF centre(tailleCanvas.width() / 2.0, tailleCanvas.height() / 2.0);
  int cran = 1;
  for (auto _ : etat) {
    QWheelEvent molette(centre, centre, QPoint(), QPoint(0, 120 * cran), Qt::NoButton, Qt::ControlModifier,
                        Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&z.c.canvas, &molette);
    z.c.peindre();
    cran = -cran;
  }
}

void BM_Enregistrer(benchmark::State& etat) {
  test::EnvironnementIsole isolement;
  test::MoteurEditeur moteur;
  const Capture capture = moteur.importer(capture2880());
  test::EditeurOuvert ouvert(capture, moteur.api());
  EcranEditeur* editeur = ouvert.editeur();
  if (!editeur->charge()) {
    etat.SkipWithError("image non chargée");
    return;
  }
  ModeleEditeur& modele = editeur->modele();
  vingtObjets(modele);
  if (modele.annotations().size() != 20) etat.SkipWithError("20 objets attendus");
  const QString objets = modele.serialiser();
  double pireArret = 0, pireArretCpu = 0;
  for (auto _ : etat) {
    etat.PauseTiming();
    // The same objects anew, so that there is something to save.
    modele.pousserHistoire();
    modele.restaurer(objets);
    QCoreApplication::processEvents();
    etat.ResumeTiming();
    QElapsedTimer chrono;
    chrono.start();
    QTest::mouseClick(editeur->boutonEnregistrer(), Qt::LeftButton);
    qint64 dernierTour = chrono.nsecsElapsed();
    double dernierTourCpu = cpuFil();
    // The loop sleeps between events, woken at least every 4 ms: spinning would take a core
    // from the save it measures.
    QTimer pouls;
    pouls.start(4);
    while ((editeur->occupe() || modele.modifie()) && chrono.elapsed() < 20000) {
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      const qint64 maintenant = chrono.nsecsElapsed();
      pireArret = std::max(pireArret, (maintenant - dernierTour) / 1e6);
      dernierTour = maintenant;
      pireArretCpu = std::max(pireArretCpu, cpuFil() - dernierTourCpu);
      dernierTourCpu = cpuFil();
    }
    etat.SetIterationTime(chrono.nsecsElapsed() / 1e9);
    if (modele.modifie()) etat.SkipWithError("pas enregistrée");
  }
  etat.counters["pire_arret_ms"] = pireArret;
  etat.counters["pire_arret_cpu_ms"] = pireArretCpu;
}

BENCHMARK(BM_Ouverture)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_GlisserFlou)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GlisserFlouExact)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_CadreCrayon)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CadreToutRedessine)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Cadre400)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PasDeZoom)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Enregistrer)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PageHaute)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PasDefilement)->Unit(benchmark::kMillisecond)->Iterations(400);

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
