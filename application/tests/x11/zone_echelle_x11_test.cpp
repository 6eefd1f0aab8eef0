// An area capture on a double-density display: the selector's surface has half the picture's
// pixels, and the stored area still holds the display's own pixels.
#include <gtest/gtest.h>

#include <QFile>
#include <QLabel>
#include <QRegularExpression>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "capture/bureau_x11.hpp"
#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/dossier_donnees.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/ecran_x11.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::outil;

// Drives a real area capture on the X11 display with xdotool and compares the stored picture with
// the pattern painted on the desktop.
TEST(ZoneEchelle2, LaZoneStockeeTientLesPixelsDeLEcran) {
  // The sums below rest on a ratio of exactly 2: at 1, logical and display pixels would be equal
  // and a mix-up could not show.
  ASSERT_DOUBLE_EQ(QGuiApplication::primaryScreen()->devicePixelRatio(), 2.0);
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret());
  test::DossierTemporaire dossier;
  const QSize ecran(test::LARGEUR_ECRAN_X11, test::HAUTEUR_ECRAN_X11);
  // The pattern covers the whole display and serves as the reference for the last comparison.
  const QImage motif = test::motifSurLeBureauX11(ecran, {QRect(QPoint(0, 0), ecran)},
                                                 QString::fromStdString(dossier.chemin().string()));
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  QWidget fenetre;
  auto* navigateur = new Navigateur(new QLabel(QStringLiteral("galerie")));
  (new QVBoxLayout(&fenetre))->addWidget(navigateur);
  navigateurCle().attacher(navigateur);
  FenetreQt controle(fenetre);
  ServiceCapture service(api, controle, horlogeSysteme(), ecransCaptureReels());
  fenetre.setGeometry(50, 50, 400, 300);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));

  // The task stays pending while the test plays the user, and is waited on once the page on top is
  // closed.
  Tache<void> zone = service.capturerZone();
  // A drag sent sooner could land on the 400 × 300 window instead of the selector spread over the
  // whole display.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        auto* selecteur = qobject_cast<EcranSelecteurZone*>(navigateur->pageCourante());
        return selecteur && selecteur->imagePrete() && fenetre.isFullScreen() &&
               fenetre.geometry() == QRect(0, 0, test::LARGEUR_ECRAN_X11 / 2, test::HAUTEUR_ECRAN_X11 / 2);
      },
      15000));
  // xdotool moves in the display's own pixels: 300 × 250 of them, 150 × 125 logical.
  outil({"xdotool", "mousemove", "200", "150", "mousedown", "1"});
  // The pointer passes x = 275, 350, 425, 500 and y = 212, 274, 336, 400; 4 × 62 is only 248, so
  // the last step adds the missing 2.
  for (int pas = 1; pas <= 4; ++pas)
    outil({"xdotool", "mousemove", std::to_string(200 + 75 * pas), std::to_string(150 + 62 * pas + (pas == 4 ? 2 : 0))});
  outil({"xdotool", "mouseup", "1"});
  // Depth 2 means one page above the gallery, and that page is no longer the selector.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return !qobject_cast<EcranSelecteurZone*>(navigateur->pageCourante()) && navigateur->profondeur() == 2; },
      15000))
      << "l'éditeur";
  navigateur->fermer(navigateur->pageCourante());
  attendre(zone);

  QFile journal(dossierDonnees() + QStringLiteral("/app.log"));
  ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
  // Anchored at the end of the log, so only its last line can match. The groups read width,
  // height, x, y, while QRect takes the position first.
  const QRegularExpressionMatch ligne =
      QRegularExpression(QStringLiteral("capture zone: (\\d+)x(\\d+) à (\\d+),(\\d+)\\s*$"))
          .match(QString::fromUtf8(journal.readAll()).trimmed());
  ASSERT_TRUE(ligne.hasMatch());
  const QRect choisie(ligne.captured(3).toInt(), ligne.captured(4).toInt(), ligne.captured(1).toInt(),
                      ligne.captured(2).toInt());
  // In the picture's pixels, which are the display's: about where and as large as the drag
  // (half of it would be 150 × 125).
  EXPECT_LE((choisie.topLeft() - QPoint(200, 150)).manhattanLength(), 60);
  // The two errors are added: a 150 × 125 area would score 150 + 125 = 275, far over 60.
  EXPECT_LE(std::abs(choisie.width() - 300) + std::abs(choisie.height() - 250), 60);
  const std::vector<Capture> captures = attendre(api.lister());
  ASSERT_EQ(captures.size(), 1u);
  const QImage stockee = QImage::fromData(attendre(api.imageBytes(captures.front().id))).convertToFormat(QImage::Format_RGB32);
  // The tolerance covers only where the drag landed; within the logged rectangle each pixel must
  // be equal.
  EXPECT_EQ(stockee, motif.copy(choisie));
  // Detached while the navigator still exists, since it is destroyed with its window at the end of
  // the test.
  navigateurCle().attacher(nullptr);
}

}  // namespace
}  // namespace quillax
