// The gallery over a library of 5,000 captures (200 listed), with a real engine: from the
// refresh request to the grid painted with its visible thumbnails, with the thumbnail cache
// cold (a new screen and client) and warm (the shown screen lists again); the longest stall
// of the event loop while a search lists and redraws (wall time and the interface thread's
// CPU time); and the application's memory once the
// whole list has been scrolled through.
//   bench-galerie --benchmark_repetitions=5 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <ctime>
#include <functional>
#include <iostream>
#include <memory>

#include "capture/service_capture.hpp"
#include "composants/grille_tuiles.hpp"
#include "coquille/composition.hpp"
#include "ecrans/galerie/barre_capture.hpp"
#include "ecrans/galerie/carte_capture.hpp"
#include "ecrans/galerie/champ_recherche.hpp"
#include "ecrans/galerie/contenu_galerie.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "moteur/superviseur.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/bibliotheque.hpp"

namespace {

using namespace quillax;

constexpr int CAPTURES = 5000;

struct Banc {
  test::MoteurAuthentifie moteur;
  QWidget fenetre;
  FenetreQt controle{fenetre};
};
Banc* banc = nullptr;

// One gallery on its own client, so that its thumbnail cache starts empty.
struct Ecran {
  ApiQuillax api{QStringLiteral("http://127.0.0.1:%1").arg(banc->moteur.moteur().port())};
  Backend backend{api, {&horlogeSysteme(), [] { return QStringList{}; }}};
  ServiceCapture capture{api, banc->controle, horlogeSysteme(), ecransCaptureReels()};
  EcranGalerie* galerie = new EcranGalerie({api, backend, capture, banc->controle});
  std::unique_ptr<Navigateur> navigateur = std::make_unique<Navigateur>(galerie);
  int listages = 0;

  Ecran() {
    QObject::connect(galerie, &EcranGalerie::rafraichie, [this] { ++listages; });
    navigateur->resize(1280, 800);
  }
  GrilleTuiles* grille() const { return galerie->contenu()->grille(); }
  bool vignettesEnVue() const {
    for (CarteCapture* carte : galerie->cartes())
      if (grille()->enVue(carte) && carte->etatVignette() != CarteCapture::EtatVignette::image) return false;
    return !galerie->cartes().empty();
  }
  // Runs until something of the grid has painted after every thumbnail in view has come.
  bool attendrePeinture(int listagesAttendus) {
    return attendrePeinture(grille(), [&] { return listages >= listagesAttendus && vignettesEnVue(); });
  }
  // Runs until `zone` or a widget in it has painted once `pret` holds.
  bool attendrePeinture(QWidget* zone, const std::function<bool()>& pret) {
    bool peinte = false;
    struct Espion : QObject {
      std::function<void(QObject*)> surPeinture;
      bool eventFilter(QObject* cible, QEvent* e) override {
        if (e->type() == QEvent::Paint) surPeinture(cible);
        return false;
      }
    } espion;
    espion.surPeinture = [&](QObject* cible) {
      auto* widget = qobject_cast<QWidget*>(cible);
      if (widget && (widget == zone || zone->isAncestorOf(widget))) peinte = peinte || pret();
    };
    qApp->installEventFilter(&espion);
    const bool fini = QTest::qWaitFor([&] { return peinte; }, 30000);
    qApp->removeEventFilter(&espion);
    return fini;
  }
};

// CPU time of the interface thread: on a loaded machine a turn of the event loop may wait for
// a core, and this tells the work done from the waiting.
qint64 tempsCalculNs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

long residentKo() {
  QFile statut(QStringLiteral("/proc/self/status"));
  statut.open(QIODevice::ReadOnly);
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').first().toLong();
  return 0;
}

void listeFroide(benchmark::State& etat) {
  for (auto _ : etat) {
    QElapsedTimer chrono;
    chrono.start();
    Ecran ecran;
    ecran.navigateur->show();
    if (!ecran.attendrePeinture(1)) {
      etat.SkipWithError("la grille n'a pas montré ses vignettes");
      break;
    }
    etat.SetIterationTime(chrono.nsecsElapsed() / 1e9);
  }
}

// The shown screen lists again: the same captures, the cards and thumbnails kept, nothing
// owed to the screen but the listing.
void listeChaude(benchmark::State& etat) {
  Ecran ecran;
  ecran.navigateur->show();
  ecran.attendrePeinture(1);
  for (auto _ : etat) {
    QElapsedTimer chrono;
    chrono.start();
    const int attendus = ecran.listages + 1;
    ecran.galerie->_rafraichir();
    if (!QTest::qWaitFor([&] { return ecran.listages >= attendus && ecran.vignettesEnVue(); }, 30000)) {
      etat.SkipWithError("la grille n'a pas relisté");
      break;
    }
    QCoreApplication::processEvents();
    etat.SetIterationTime(chrono.nsecsElapsed() / 1e9);
  }
}

// Alternates a query that matches nothing and the whole list: each listing empties or fills
// the grid of 200 cards, the worst a keystroke can cause.
void frappePendantUneListe(benchmark::State& etat) {
  Ecran ecran;
  ecran.navigateur->show();
  ecran.attendrePeinture(1);
  ChampRecherche* champ = ecran.galerie->barreCapture()->champRecherche();
  bool vide = false;
  double pire = 0, pireCalcul = 0;
  for (auto _ : etat) {
    vide = !vide;
    QElapsedTimer chrono, tic;
    qint64 ecartMax = 0, calculMax = 0, calculTic = 0;
    int battements = 0;
    QTimer pouls;
    pouls.setInterval(0);
    QObject::connect(&pouls, &QTimer::timeout, [&] {
      ecartMax = std::max(ecartMax, tic.nsecsElapsed());
      tic.restart();
      calculMax = std::max(calculMax, tempsCalculNs() - calculTic);
      calculTic = tempsCalculNs();
      ++battements;
    });
    const int attendus = ecran.listages + 1;
    champ->setText(vide ? QStringLiteral("zzzz") : QString());
    emit champ->recherche(champ->text());
    tic.start();
    calculTic = tempsCalculNs();
    pouls.start();
    // The pulse runs on until the new listing is painted, and beats once more to measure the
    // turn that painted it.
    if (!ecran.attendrePeinture(ecran.galerie->contenu(), [&] { return ecran.listages >= attendus; })) {
      etat.SkipWithError("pas de liste peinte après la frappe");
      break;
    }
    const int peinte = battements;
    (void)QTest::qWaitFor([&] { return battements > peinte; }, 30000);
    pouls.stop();
    etat.SetIterationTime(ecartMax / 1e9);
    pire = std::max(pire, ecartMax / 1e6);
    pireCalcul = std::max(pireCalcul, calculMax / 1e6);
  }
  etat.counters["pire_ms"] = pire;
  etat.counters["pire_calcul_ms"] = pireCalcul;
}

void memoireApresDefilement(benchmark::State& etat) {
  for (auto _ : etat) {
    Ecran ecran;
    ecran.navigateur->show();
    ecran.attendrePeinture(1);
    const long avant = residentKo();
    QScrollBar* barre = ecran.grille()->verticalScrollBar();
    while (barre->value() < barre->maximum()) {
      barre->setValue(barre->value() + ecran.grille()->viewport()->height());
      if (!QTest::qWaitFor([&] { return ecran.vignettesEnVue(); }, 10000)) etat.SkipWithError("vignettes absentes");
    }
    etat.counters["rss_avant_Mo"] = avant / 1024.0;
    etat.counters["rss_apres_Mo"] = residentKo() / 1024.0;
    etat.counters["cache_vignettes_Mo"] = ecran.api.cacheVignettes().octets() / 1048576.0;
    etat.counters["cartes"] = static_cast<double>(ecran.galerie->cartes().size());
  }
}

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication application(argc, argv);
  auto banc_local = std::make_unique<Banc>();
  banc = banc_local.get();
  if (!banc->moteur.moteur().attendre_pret()) {
    std::cerr << "Le moteur ne répond pas." << std::endl;
    return 1;
  }
  banc->moteur.put("/api/reglages", Json{{"limite_historique", std::to_string(CAPTURES)}});
  QElapsedTimer remplissage;
  remplissage.start();
  for (int i = 0; i < CAPTURES; ++i) {
    const auto teinte = static_cast<std::uint32_t>((i * 2654435761u) & 0xFFFFFF00u) | 0xFFu;
    banc->moteur.importer(test::unie(480, 300, teinte));
  }
  std::cerr << CAPTURES << " captures importées en " << remplissage.elapsed() / 1000.0 << " s" << std::endl;

  const auto ms = [](benchmark::internal::Benchmark* b) { b->Unit(benchmark::kMillisecond)->UseManualTime(); };
  ms(benchmark::RegisterBenchmark("liste_froide_jusqu_aux_vignettes", listeFroide));
  ms(benchmark::RegisterBenchmark("liste_chaude_jusqu_aux_vignettes", listeChaude));
  ms(benchmark::RegisterBenchmark("pire_arret_pendant_une_recherche", frappePendantUneListe));
  benchmark::RegisterBenchmark("memoire_apres_defilement", memoireApresDefilement)->Iterations(1)->Unit(benchmark::kMillisecond);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
