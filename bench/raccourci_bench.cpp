// The area capture as the user sees it: the real `quillax` and its engine under an Xvfb screen
// showing a realistic desktop, with openbox and a tray host, the window closed to the tray. A
// key press through XTest (Alt+Super+2), or the command `quillax zone`, is timed until a few
// patches of the root window show the selector's shade over the desktop, that is until the
// frame with the picture is on the X server; then Escape. Each figure is also given as a ratio
// to one full-screen XGetImage timed in the same run, so that it survives a noisy machine.
//   bench-raccourci [CAPTURES [4k|1080]]   10 per road and size by default; the first is not counted
// It needs port 5097: run it in a network namespace of its own, for instance
//   unshare -n sh -c 'ip link set lo up; build/bench/bench-raccourci'
#include <sys/resource.h>
#include <unistd.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QThread>
#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "support/quillax_reel.hpp"
#include "support/xvfb.hpp"

// Xlib last: its macros (Bool, Status, None) clash with Qt's headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

namespace {

using namespace quillax;
using namespace quillax::test;

constexpr int LIMITE_MS = 15000;
constexpr int COTE = 4;  // side of each probed patch
// The selector's shade: black at 107/255 over the picture.
constexpr int OPACITE_OMBRE = 107;
constexpr int TOLERANCE = 4;

struct Taille {
  int largeur;
  int hauteur;
  const char* fixture;
};

double ms(const QElapsedTimer& chrono) { return static_cast<double>(chrono.nsecsElapsed()) / 1e6; }

double mediane(std::vector<double> valeurs) {
  if (valeurs.empty()) return 0;
  std::sort(valeurs.begin(), valeurs.end());
  const std::size_t n = valeurs.size();
  return n % 2 ? valeurs[n / 2] : (valeurs[n / 2 - 1] + valeurs[n / 2]) / 2;
}

double mediane(const std::vector<double>& valeurs, std::size_t de, std::size_t a) {
  if (de >= valeurs.size()) return 0;
  return mediane(std::vector<double>(valeurs.begin() + static_cast<long>(de),
                                     valeurs.begin() + static_cast<long>(std::min(a, valeurs.size()))));
}

// Patches of the root window away from the selector's instruction plate (top centre), its
// waiting indicator (centre) and the tray (top right).
class Sonde {
 public:
  Sonde(Display* x, int largeur, int hauteur) : x_(x) {
    for (const auto& [fx, fy] : std::array<std::pair<double, double>, 5>{
             {{0.08, 0.9}, {0.92, 0.9}, {0.08, 0.55}, {0.92, 0.55}, {0.35, 0.75}}})
      coins_.push_back({static_cast<int>(fx * largeur), static_cast<int>(fy * hauteur)});
  }

  std::vector<unsigned long> lire() const {
    std::vector<unsigned long> pixels;
    for (const auto& [px, py] : coins_) {
      XImage* image = XGetImage(x_, DefaultRootWindow(x_), px, py, COTE, COTE, AllPlanes, ZPixmap);
      if (!image) return {};
      for (int y = 0; y < COTE; ++y)
        for (int x = 0; x < COTE; ++x) pixels.push_back(XGetPixel(image, x, y));
      XDestroyImage(image);
    }
    return pixels;
  }

  static bool ombre(const std::vector<unsigned long>& clair, const std::vector<unsigned long>& vu) {
    if (clair.size() != vu.size() || vu.empty()) return false;
    for (std::size_t i = 0; i < vu.size(); ++i)
      for (int decalage : {0, 8, 16}) {
        const int c = static_cast<int>((clair[i] >> decalage) & 0xff);
        const int v = static_cast<int>((vu[i] >> decalage) & 0xff);
        if (std::abs(v - c * (255 - OPACITE_OMBRE) / 255) > TOLERANCE) return false;
      }
    return true;
  }

 private:
  Display* x_;
  std::vector<std::pair<int, int>> coins_;
};

void touches(Display* x, std::initializer_list<KeySym> symboles) {
  std::vector<KeyCode> codes;
  for (KeySym s : symboles) codes.push_back(XKeysymToKeycode(x, s));
  for (KeyCode c : codes) XTestFakeKeyEvent(x, c, True, CurrentTime);
  for (auto c = codes.rbegin(); c != codes.rend(); ++c) XTestFakeKeyEvent(x, *c, False, CurrentTime);
  XFlush(x);
}

// Polls until `condition` holds; the elapsed milliseconds, or nothing past the limit.
std::optional<double> attendre(const QElapsedTimer& depuis, const std::function<bool()>& condition) {
  while (depuis.elapsed() < LIMITE_MS) {
    if (condition()) return ms(depuis);
    QCoreApplication::processEvents();
    usleep(500);
  }
  return std::nullopt;
}

double captureEcranEntier(Display* x, int largeur, int hauteur) {
  std::vector<double> durees;
  for (int i = 0; i < 5; ++i) {
    QElapsedTimer chrono;
    chrono.start();
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, static_cast<unsigned>(largeur),
                              static_cast<unsigned>(hauteur), AllPlanes, ZPixmap);
    durees.push_back(ms(chrono));
    if (image) XDestroyImage(image);
  }
  return mediane(durees);
}

double charge() {
  double moyenne = 0;
  return getloadavg(&moyenne, 1) == 1 ? moyenne : -1;
}

long rssKo(qint64 pid) {
  QFile statut(QStringLiteral("/proc/%1/status").arg(pid));
  if (!statut.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').front().toLong();
  return -1;
}

Xvfb* xvfbDuBanc = nullptr;
QuillaxReel* quillaxDuBanc = nullptr;

// Where a round went wrong: the screen, and the application's last log lines.
[[noreturn]] void echouer(const char* route, const char* quoi) {
  outil({"import", "-silent", "-window", "root", "/tmp/bench-raccourci-echec.png"});
  std::fprintf(stderr, "%s: %s (écran dans /tmp/bench-raccourci-echec.png); fin du journal:\n%s\n", route, quoi,
               qPrintable(textesJournal(quillaxDuBanc->journal()).mid(-25).join('\n')));
  std::exit(1);
}

// The desktop as it is with the window in the tray, once it has not changed for 1.5 s (the
// round before has ended in both programs).
std::vector<unsigned long> bureauCalme(const Sonde& sonde) {
  QElapsedTimer calme;
  calme.start();
  std::vector<unsigned long> clair = sonde.lire();
  while (calme.elapsed() < 1500) {
    QThread::msleep(100);
    const auto encore = sonde.lire();
    if (encore != clair) {
      clair = encore;
      calme.restart();
    }
  }
  return clair;
}

// One road: the gesture, then the wait for the shade; Escape, then the wait for the desktop.
struct Route {
  const char* nom;
  std::function<void()> geste;
};

std::vector<double> mesurer(const Route& route, const Sonde& sonde, Display* x, int captures) {
  std::vector<double> durees;
  // The pointer away from the probed patches: the magnifier follows it.
  XTestFakeMotionEvent(x, -1, DisplayWidth(x, DefaultScreen(x)) * 65 / 100, DisplayHeight(x, DefaultScreen(x)) * 35 / 100,
                       CurrentTime);
  XFlush(x);
  for (int i = 0; i < captures; ++i) {
    const std::vector<unsigned long> clair = bureauCalme(sonde);
    QElapsedTimer chrono;
    chrono.start();
    route.geste();
    const auto duree = attendre(chrono, [&] { return Sonde::ombre(clair, sonde.lire()); });
    if (!duree) echouer(route.nom, "jamais ombrée");
    durees.push_back(*duree);
    touches(x, {XK_Escape});
    QElapsedTimer retour;
    retour.start();
    if (!attendre(retour, [&] { return sonde.lire() == clair; })) echouer(route.nom, "le bureau n'est pas revenu après Échap");
  }
  return durees;
}

// A selection dragged on the 4K desktop fixture around one file icon, whose colour appears nowhere
// else on the screen; rounds alternate between two icons so that the editor left from the round
// before never passes for the new one.
struct Selection {
  QRect zone;
  unsigned long couleur;
};
const Selection SELECTIONS[] = {{QRect(QPoint(1005, 1525), QPoint(1170, 1680)), 0x9141ac},
                                {QRect(QPoint(700, 1525), QPoint(865, 1680)), 0xe66100}};

int pixelsDeCouleur(Display* x, const QRect& ou, unsigned long couleur) {
  XImage* image = XGetImage(x, DefaultRootWindow(x), ou.x(), ou.y(), static_cast<unsigned>(ou.width()),
                            static_cast<unsigned>(ou.height()), AllPlanes, ZPixmap);
  if (!image) return 0;
  int compte = 0;
  for (int py = 0; py < ou.height(); ++py)
    for (int px = 0; px < ou.width(); ++px) {
      const unsigned long p = XGetPixel(image, px, py);
      bool proche = true;
      for (int decalage : {0, 8, 16})
        proche = proche && std::abs(static_cast<int>((p >> decalage) & 0xff) - static_cast<int>((couleur >> decalage) & 0xff)) <= 10;
      compte += proche;
    }
  XDestroyImage(image);
  return compte;
}

void glisser(Display* x, QPoint de, QPoint a) {
  XTestFakeMotionEvent(x, -1, de.x(), de.y(), CurrentTime);
  XTestFakeButtonEvent(x, 1, True, CurrentTime);
  XFlush(x);
  for (int pas = 1; pas <= 8; ++pas) {
    QThread::msleep(15);
    const QPoint p = de + (a - de) * pas / 8;
    XTestFakeMotionEvent(x, -1, p.x(), p.y(), CurrentTime);
    XFlush(x);
  }
  QThread::msleep(30);
}

// From the release that ends the selection to the editor showing the selected pixels in the
// application's window (at `fenetre`), then the window closed to the tray again.
// With the adjustment on, the release leaves the selection to adjust and Enter confirms it.
std::vector<double> mesurerConfirmation(const Sonde& sonde, Display* x, const QRect& fenetre, int captures,
                                        bool ajuster) {
  std::vector<double> durees;
  for (int i = 0; i < captures; ++i) {
    const Selection& selection = SELECTIONS[i % 2];
    XTestFakeMotionEvent(x, -1, selection.zone.left(), selection.zone.top(), CurrentTime);
    XFlush(x);
    const std::vector<unsigned long> clair = bureauCalme(sonde);
    QElapsedTimer calme;
    calme.start();
    touches(x, {XK_Alt_L, XK_Super_L, XK_2});
    if (!attendre(calme, [&] { return Sonde::ombre(clair, sonde.lire()); })) echouer("confirmation", "jamais ombrée");
    glisser(x, selection.zone.topLeft(), selection.zone.bottomRight());
    if (ajuster) {
      XTestFakeButtonEvent(x, 1, False, CurrentTime);
      XFlush(x);
      QThread::msleep(100);
    }
    QElapsedTimer chrono;
    chrono.start();
    if (ajuster) {
      touches(x, {XK_Return});
    } else {
      XTestFakeButtonEvent(x, 1, False, CurrentTime);
      XFlush(x);
    }
    const auto duree = attendre(chrono, [&] { return pixelsDeCouleur(x, fenetre, selection.couleur) > 2000; });
    if (!duree) echouer("confirmation", "l'éditeur n'a pas montré la zone choisie");
    durees.push_back(*duree);
    outil({"wmctrl", "-c", "Quillax"});
    QElapsedTimer retour;
    retour.start();
    if (!attendre(retour, [&] { return sonde.lire() == clair && pixelsDeCouleur(x, fenetre, selection.couleur) == 0; }))
      echouer("confirmation", "la fenêtre n'est pas retournée dans le tray");
  }
  return durees;
}

void rapporter(const char* nom, const std::vector<double>& durees, double reference) {
  const double m = mediane(durees, 1, durees.size());
  const double debut = mediane(durees, 1, 4);
  const double fin = mediane(durees, 7, 10);
  std::printf("  %-18s médiane %7.1f ms (%.1f× XGetImage)  1re %7.1f  2e–4e %7.1f  8e–10e %7.1f (%+.0f %%)\n", nom, m,
              m / reference, durees.front(), debut, fin, debut > 0 ? (fin - debut) / debut * 100 : 0);
  // Each capture in turn: a drift shows as a trend, noise as scatter.
  std::printf("  %-18s", "");
  for (double d : durees) std::printf(" %.0f", d);
  std::printf("\n");
}

bool regler(QuillaxReel& quillax, const QString& cle, const QString& valeur) {
  QFile jeton(quillax.donnees() + QStringLiteral("/jeton.txt"));
  if (!jeton.open(QIODevice::ReadOnly)) return false;
  QProcess curl;
  curl.start(QStringLiteral("curl"),
             {QStringLiteral("-sf"), QStringLiteral("-X"), QStringLiteral("PUT"), QStringLiteral("-H"),
              QStringLiteral("X-Quillax-Jeton: ") + QString::fromUtf8(jeton.readAll().trimmed()), QStringLiteral("-H"),
              QStringLiteral("Content-Type: application/json"), QStringLiteral("-d"),
              QStringLiteral("{\"%1\":\"%2\"}").arg(cle, valeur), QStringLiteral("http://127.0.0.1:5097/api/reglages")});
  return curl.waitForFinished(10000) && curl.exitCode() == 0 && curl.readAll().contains(cle.toUtf8());
}


void banc(const Taille& taille, int captures) {
  Xvfb xvfb({taille.largeur, taille.hauteur});
  xvfbDuBanc = &xvfb;
  outil({"bash", "-c", std::string("display -window root '") + taille.fixture + "' || true"});
  lancerTrayer();
  QuillaxReel quillax;
  quillaxDuBanc = &quillax;
  if (!quillax.demarrer()) {
    std::fprintf(stderr, "quillax n'a pas démarré\n");
    std::exit(1);
  }
  const QRect fenetre = placeX11(QString::fromStdString(
                                     outil({"bash", "-c", "xdotool search --onlyvisible --name '^Quillax$' | head -1"}))
                                     .trimmed());
  outil({"wmctrl", "-c", "Quillax"});
  if (!QTest::qWaitFor([] { return outil({"bash", "-c", "xdotool search --onlyvisible --name '^Quillax$' || true"}).empty(); },
                       LIMITE_MS)) {
    std::fprintf(stderr, "la fenêtre n'est pas allée dans le tray\n");
    std::exit(1);
  }
  Display* x = XOpenDisplay(xvfb.affichage().c_str());
  const Sonde sonde(x, taille.largeur, taille.hauteur);
  const double reference = captureEcranEntier(x, taille.largeur, taille.hauteur);
  const qint64 pid = quillax.processus().processId();
  const long rssAvant = rssKo(pid);
  std::printf("%d × %d, charge %.1f, XGetImage de l'écran entier %.1f ms, application %ld Mo\n", taille.largeur,
              taille.hauteur, charge(), reference, rssAvant / 1024);

  const Route raccourci{"Alt+Super+2", [x] { touches(x, {XK_Alt_L, XK_Super_L, XK_2}); }};
  const Route commande{"quillax zone", [] { QProcess::startDetached(QStringLiteral(QUILLAX_EXE), {QStringLiteral("zone")}); }};
  // Automatic recognition off then on (it must not slow the road), then the adjustable
  // selection, which also lists the windows for snapping beside the grab.
  const struct {
    const char* ocr;
    const char* ajuster;
    const char* titre;
  } reglages[] = {{"0", "0", "reconnaissance automatique désactivée"},
                  {"1", "0", "reconnaissance automatique activée"},
                  {"0", "1", "sélection ajustable, fenêtres listées pour l'accroche"}};
  for (const auto& r : reglages) {
    if (!regler(quillax, QStringLiteral("ocr_auto"), QString::fromLatin1(r.ocr)) ||
        !regler(quillax, QStringLiteral("ajuster_selection"), QString::fromLatin1(r.ajuster))) {
      std::fprintf(stderr, "réglages refusés par le moteur\n");
      std::exit(1);
    }
    std::printf(" %s\n", r.titre);
    for (const Route* route : {&raccourci, &commande}) rapporter(route->nom, mesurer(*route, sonde, x, captures), reference);
    if (&r == &reglages[0])
      std::printf("  application après ces %d zones: %ld Mo (%+ld Mo)\n", 2 * captures, rssKo(pid) / 1024,
                  (rssKo(pid) - rssAvant) / 1024);
    if (taille.largeur == 3840) {
      const bool ajuster = *r.ajuster == '1';
      rapporter(ajuster ? "Entrée → éditeur" : "relâché → éditeur",
                mesurerConfirmation(sonde, x, fenetre, captures, ajuster), reference);
    }
  }
  std::printf("  application après ces captures: %ld Mo (%+ld Mo), charge %.1f\n", rssKo(pid) / 1024,
              (rssKo(pid) - rssAvant) / 1024, charge());
  XCloseDisplay(x);
}

}  // namespace

quillax::test::Xvfb& quillax::test::xvfbCourant() { return *xvfbDuBanc; }

int main(int argc, char** argv) {
  // Each figure as it comes, even into a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  QCoreApplication application(argc, argv);
  const int captures = std::max(10, argc > 1 ? std::atoi(argv[1]) : 10);
  const std::string taille = argc > 2 ? argv[2] : "";
  if (taille != "1080") banc({3840, 2160, QUILLAX_FIXTURE_4K}, captures);
  if (taille != "4k") banc({1920, 1080, QUILLAX_FIXTURE_1080P}, captures);
  return 0;
}
