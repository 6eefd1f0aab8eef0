// `quillax defilement` from end to end: the real executable and engine, a Qt window of the
// test's own with a tall known picture in a scroll area between a fixed header and footer, the
// area drawn over it with the pointer. The capture is that picture, header and footer once,
// no scroll bar, pixel for pixel.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <optional>

#include "capture/bureau_x11.hpp"
#include "moteur/api.hpp"
#include "noyau/dossier_donnees.hpp"
#include "noyau/lecture_image.hpp"
#include "support/attente.hpp"
#include "support/ecran_x11.hpp"
#include "support/processus.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::enfants;
using test::outil;
using test::vivant;

// Longer than in the tests on a fixed picture, as the whole page has to be scrolled and joined
// within one wait.
constexpr int LIMITE_MS = 20000;
constexpr int LARGEUR = 360;
// Height of the part of the page in sight. With the header and the footer, the area to draw is 36
// + 260 + 28 = 324 pixels high.
constexpr int VUE = 260;
constexpr int ENTETE = 36;
constexpr int PIED = 28;

// Each row differs from every other one but for a block of identical table rows.
QImage pageConnue() {
  // At 1500 rows for a view of 260, the page takes several scroll steps, so the joins between them
  // are tested.
  QImage page(LARGEUR, 1500, QImage::Format_RGB32);
  for (int y = 0; y < page.height(); ++y)
    for (int x = 0; x < LARGEUR; ++x) {
      // Rows 500 to 799 repeat every 20, which gives 15 equal blocks: a join that trusts one
      // matching block could land on the wrong one.
      const bool table = y >= 500 && y < 800;
      const int r = (y - 500) % 20;
      // Outside the table, green holds the low byte of y and blue its high bits. Rows 10 and 266
      // share green 10, but blue is 0 in one and 1 in the other at x = 0, so they stay distinct.
      page.setPixel(x, y, table ? (r == 0 || (x % 40 < 25 && r > 5 && r < 13) ? qRgb(50, 60, 90) : qRgb(246, 246, 240))
                                : qRgb(x & 255, y & 255, ((x >> 8) << 4 | (y >> 8)) & 255));
    }
  return page;
}

// Made 80 pixels wider than the page, so that the band still fills the window beside the page;
// empiler keeps only the first LARGEUR columns.
QImage bandeau(int hauteur, QRgb fond) {
  QImage image(LARGEUR + 80, hauteur, QImage::Format_RGB32);
  image.fill(fond);
  QPainter p(&image);
  p.fillRect(10, 8, 120, hauteur - 16, QColor(255, 255, 255));
  return image;
}

// Builds the expected result: header, whole page and footer one below the other, 360 by 36 + 1500
// + 28 = 1564 pixels.
QImage empiler(const QImage& entete, const QImage& page, const QImage& pied) {
  QImage tout(LARGEUR, entete.height() + page.height() + pied.height(), QImage::Format_RGB32);
  QPainter p(&tout);
  p.drawImage(0, 0, entete, 0, 0, LARGEUR, entete.height());
  p.drawImage(0, entete.height(), page);
  p.drawImage(0, entete.height() + page.height(), pied, 0, 0, LARGEUR, pied.height());
  return tout;
}

// The application is another process, so its state is asked from the X server by window name. As
// long as no such window exists xprop fails, and "|| true" turns that into a plain no.
bool pleinEcran() {
  return outil({"bash", "-c", "xprop -name Quillax _NET_WM_STATE 2>/dev/null || true"}).find(
             "_NET_WM_STATE_FULLSCREEN") != std::string::npos;
}

// Runs the real programs, so TearDown must end three processes: the application, the scrolling
// window and the engine the application started.
class DefilementApplication : public testing::Test {
 protected:
  void SetUp() override {
    // No answer is the wanted result here: with an engine already on the port, the test would talk
    // to that one.
    ASSERT_EQ(attendre(api_.sante()), std::nullopt) << "le port 5097 doit être libre";
    // The log may hold lines from earlier runs; only what is added after this size is read by
    // journal(). A missing file counts as 0.
    debutJournal_ = QFileInfo(dossierDonnees() + "/app.log").size();
  }
  void TearDown() override {
    for (QProcess* p : {&application_, &fenetre_})
      if (p->state() != QProcess::NotRunning) {
        p->kill();
        p->waitForFinished();
      }
    // Killing the application does not end its engine, which would keep the port and make the next
    // SetUp fail. It is not a child of the test, so its end is polled for instead of awaited.
    if (moteur_ && vivant(*moteur_)) {
      kill(static_cast<pid_t>(*moteur_), SIGKILL);
      EXPECT_TRUE(QTest::qWaitFor([&] { return !vivant(*moteur_); }, 5000));
    }
  }
  QProcessEnvironment environnement() const {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("QUILLAX_BACKEND"));
    return env;
  }
  QString journal() const {
    QFile fichier(dossierDonnees() + "/app.log");
    if (!fichier.open(QIODevice::ReadOnly)) return {};
    // The offset is in bytes, so the cut is made before the text is decoded.
    return QString::fromUtf8(fichier.readAll().mid(debutJournal_));
  }

  ApiQuillax api_;
  qint64 debutJournal_ = 0;
  QProcess application_;
  QProcess fenetre_;
  // Process id of the engine, empty until the application has a child. TearDown then has nothing
  // to kill.
  std::optional<qint64> moteur_;
};

TEST_F(DefilementApplication, QuillaxDefilementSurUneZoneAEnteteEtPiedFixes) {
  const QImage page = pageConnue();
  const QImage entete = bandeau(ENTETE, qRgb(30, 80, 160));
  const QImage pied = bandeau(PIED, qRgb(90, 90, 90));
  QTemporaryDir provisoire;
  ASSERT_TRUE(provisoire.isValid());
  const QDir dossier(provisoire.path());
  // PNG loses nothing, so the window shows the very pixels the result is compared with.
  ASSERT_TRUE(entete.save(dossier.filePath(QStringLiteral("entete.png"))));
  ASSERT_TRUE(page.save(dossier.filePath(QStringLiteral("page.png"))));
  ASSERT_TRUE(pied.save(dossier.filePath(QStringLiteral("pied.png"))));
  fenetre_.setProcessEnvironment(environnement());
  fenetre_.start(QString::fromUtf8(QUILLAX_FENETRE_DEFILANTE),
                 {dossier.filePath(QStringLiteral("entete.png")), dossier.filePath(QStringLiteral("page.png")),
                  dossier.filePath(QStringLiteral("pied.png")), QString::number(VUE)});
  // With --sync xdotool waits for the window to exist. It prints one id a line, and the first is
  // kept.
  const QString id = QString::fromStdString(outil({"xdotool", "search", "--sync", "--name", "quillax-defilement-qt"}))
                         .split('\n')
                         .value(0);
  QRect zone;
  // The window exists before its layout is settled, so its place is read again until the height is
  // the expected 324. zone keeps the last reading.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (zone = test::placeX11(id)).height() == ENTETE + VUE + PIED; }, LIMITE_MS));

  application_.setProcessEnvironment(environnement());
  application_.start(QString::fromUtf8(QUILLAX_EXE), {QStringLiteral("defilement")});
  ASSERT_TRUE(application_.waitForStarted());
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The child is noted while waiting, so that TearDown can kill the engine even if full
        // screen is never reached.
        const auto liste = enfants(application_.processId());
        if (!liste.isEmpty()) moteur_ = liste.first();
        return pleinEcran();
      },
      LIMITE_MS))
      << journal().toStdString();
  outil({"xdotool", "mousemove", std::to_string(zone.left()), std::to_string(zone.top()), "mousedown", "1"});
  // A stop halfway makes this a drag with motion in it, not a press and a release far apart.
  outil({"xdotool", "mousemove", std::to_string(zone.center().x()), std::to_string(zone.center().y())});
  // Computed from the width and height because QRect::right() and bottom() are one pixel short of
  // the edge.
  outil({"xdotool", "mousemove", std::to_string(zone.left() + zone.width()), std::to_string(zone.top() + zone.height()),
         "mouseup", "1"});
  // The log line carries the final size, 360x1564 here, so a capture joined wrongly to another
  // height does not pass for finished.
  const QString fin = QStringLiteral("capture défilement: %1x%2").arg(LARGEUR).arg(ENTETE + page.height() + PIED);
  ASSERT_TRUE(QTest::qWaitFor([&] { return journal().contains(fin); }, LIMITE_MS)) << journal().toStdString();

  const std::optional<Capture> capture = attendre(api_.derniere());
  ASSERT_TRUE(capture.has_value());
  EXPECT_EQ(capture->mode, "defilement");
  EXPECT_TRUE(capture->ecran.startsWith(QStringLiteral("Défilement · ")));
  const QImage obtenue = lireImage(attendre(api_.imageBytes(capture->id))).convertToFormat(QImage::Format_RGB32);
  EXPECT_TRUE(obtenue == empiler(entete, page, pied)) << "la page connue, au pixel près";
  // The session folder may be gone or still be there, but it must not contain anything.
  EXPECT_FALSE(QDir(dossierDonnees() + "/defilement").exists() && !QDir(dossierDonnees() + "/defilement").isEmpty())
      << "la session est partie";
}

}  // namespace
}  // namespace quillax
