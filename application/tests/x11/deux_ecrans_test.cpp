// An area capture on the second of two displays with the window on the first.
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

// Unlike the fixture in capture_x11_test.cpp, each test here builds its own engine, window and
// service, and must detach the navigator from its key before the window goes.
TEST(DeuxEcrans, LaFenetreVaSurLEcranCaptureEtRevient) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "les deux moniteurs de Xvfb";
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret());
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  QWidget fenetre;
  auto* navigateur = new Navigateur(new QLabel(QStringLiteral("galerie")));
  (new QVBoxLayout(&fenetre))->addWidget(navigateur);
  navigateurCle().attacher(navigateur);
  FenetreQt controle(fenetre);
  ServiceCapture service(api, controle, horlogeSysteme(), ecransCaptureReels());
  // Displays are counted from 1, so this is the right-hand one; the next test uses 0 for the whole
  // desktop.
  service.ecranChoisi = 2;
  fenetre.setGeometry(100, 100, 800, 600);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  // Read once the window is exposed, so it is the place the window manager really gave it.
  const QRect avant = fenetre.geometry();

  Tache<void> zone = service.capturerZone();
  // The second display starts where the first one ends: x = 1280 for displays 1280 wide.
  const QRect droite(test::LARGEUR_ECRAN_X11, 0, test::LARGEUR_ECRAN_X11, test::HAUTEUR_ECRAN_X11);
  // Full screen alone would also be true on the wrong display, so the geometry is part of the
  // condition.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return qobject_cast<EcranSelecteurZone*>(navigateur->pageCourante()) && fenetre.isFullScreen() &&
               fenetre.geometry() == droite;
      },
      15000))
      << "plein écran sur l'écran de droite, vu à " << fenetre.geometry().x() << "," << fenetre.geometry().y() << " "
      << fenetre.geometry().width() << "x" << fenetre.geometry().height();
  outil({"xdotool", "key", "Escape"});
  attendre(zone);
  // The window has to come back from another display as well as from full screen, and the window
  // manager does both in its own time.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fenetre.geometry() == avant; }, 5000))
      << "de retour à sa place, vue à " << fenetre.geometry().x() << "," << fenetre.geometry().y();
  navigateurCle().attacher(nullptr);
}


// The stored area holds the pixels the displays showed there: on the second display, and on
// the whole desktop shown at half its size on the first.
TEST(DeuxEcrans, LaZoneStockeeTientLesPixelsDesEcrans) {
  ASSERT_EQ(QGuiApplication::screens().size(), 2) << "les deux moniteurs de Xvfb";
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret());
  test::DossierTemporaire dossier;
  const int l = test::LARGEUR_ECRAN_X11;
  const int h = test::HAUTEUR_ECRAN_X11;
  // One pattern over both displays, 2560 by 800, with a rectangle for each. It is the reference
  // for both cases below.
  const QImage motif = test::motifSurLeBureauX11(QSize(2 * l, h), {QRect(0, 0, l, h), QRect(l, 0, l, h)},
                                                 QString::fromStdString(dossier.chemin().string()));
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  QWidget fenetre;
  auto* navigateur = new Navigateur(new QLabel(QStringLiteral("galerie")));
  (new QVBoxLayout(&fenetre))->addWidget(navigateur);
  navigateurCle().attacher(navigateur);
  FenetreQt controle(fenetre);
  ServiceCapture service(api, controle, horlogeSysteme(), ecransCaptureReels());
  fenetre.setGeometry(100, 100, 800, 600);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  // de and a are the ends of the drag in desktop coordinates, and plein is the display the window
  // must fill while the area is chosen.
  const struct {
    int ecran;
    QPoint de;
    QPoint a;
    QRect plein;
    // Where the picture starts on the desktop, and about where the drag falls in it.
    QPoint origine;
    // Second display: 1480 - 1280 = 200, so the drag keeps its size, 300 by 250. Whole desktop at
    // half size: x = 100 × 2 = 200, y = (300 - 200) × 2 = 200, and 300 by 200 on screen become 600
    // by 400.
    QRect dansLaPhoto;
  } cas[] = {{2, {l + 200, 150}, {l + 500, 400}, QRect(l, 0, l, h), QPoint(l, 0), QRect(200, 150, 300, 250)},
             // 2560 × 800 shown at half size, 200 pixels below the first display's top.
             {0, {100, 300}, {400, 500}, QRect(0, 0, l, h), QPoint(0, 0), QRect(200, 200, 600, 400)}};
  for (const auto& c : cas) {
    service.ecranChoisi = c.ecran;
    Tache<void> zone = service.capturerZone();
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          auto* selecteur = qobject_cast<EcranSelecteurZone*>(navigateur->pageCourante());
          return selecteur && selecteur->imagePrete() && fenetre.isFullScreen() && fenetre.geometry() == c.plein;
        },
        15000))
        << "écran " << c.ecran;
    test::glisserX11(c.de, c.a);
    // The depth alone would not do, as it is 2 with the selector open too; the current page must
    // also have changed.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !qobject_cast<EcranSelecteurZone*>(navigateur->pageCourante()) &&
                                             navigateur->profondeur() == 2; },
                                15000))
        << "écran " << c.ecran << ": l'éditeur";
    navigateur->fermer(navigateur->pageCourante());
    attendre(zone);
    const std::vector<Capture> captures = attendre(api.lister());
    ASSERT_FALSE(captures.empty());
    const QImage stockee = QImage::fromData(attendre(api.imageBytes(captures.front().id))).convertToFormat(QImage::Format_RGB32);
    // The area as the selector gave it, in the picture's pixels, from the log's last line.
    QFile journal(dossierDonnees() + QStringLiteral("/app.log"));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    const QString texte = QString::fromUtf8(journal.readAll());
    // The pattern is tied to the end of the trimmed log, so the second round cannot match the line
    // of the first. The groups are width, height, x and y, hence the order 3, 4, 1, 2 below.
    const QRegularExpressionMatch ligne =
        QRegularExpression(QStringLiteral("capture zone: (\\d+)x(\\d+) à (\\d+),(\\d+)\\s*$")).match(texte.trimmed());
    ASSERT_TRUE(ligne.hasMatch()) << "écran " << c.ecran;
    const QRect choisie(ligne.captured(3).toInt(), ligne.captured(4).toInt(), ligne.captured(1).toInt(),
                        ligne.captured(2).toInt());
    // The tolerance of 40, summed over x and y, only checks that the area lies where the drag was
    // made; the exact pixels are checked next.
    EXPECT_LE((choisie.topLeft() - c.dansLaPhoto.topLeft()).manhattanLength(), 40) << "écran " << c.ecran;
    // The area from the log is relative to the picture, so it is moved by the picture's origin on
    // the desktop. On the second display x = 200 becomes 1480 in the pattern.
    EXPECT_EQ(stockee, motif.copy(choisie.translated(c.origine))) << "écran " << c.ecran;
  }
  navigateurCle().attacher(nullptr);
}

}  // namespace
}  // namespace quillax
