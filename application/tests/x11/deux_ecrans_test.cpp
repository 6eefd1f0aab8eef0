// An area capture on the second of two displays with the window on the first.
#include <gtest/gtest.h>

#include <QLabel>
#include <QScreen>
#include <QTest>
#include <QVBoxLayout>

#include "capture/bureau_x11.hpp"
#include "capture/service_capture.hpp"
#include "coquille/composition.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

using test::attendre;
using test::outil;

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
  service.ecranChoisi = 2;
  fenetre.setGeometry(100, 100, 800, 600);
  fenetre.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre));
  const QRect avant = fenetre.geometry();

  Tache<void> zone = service.capturerZone();
  const QRect droite(test::LARGEUR_ECRAN_X11, 0, test::LARGEUR_ECRAN_X11, test::HAUTEUR_ECRAN_X11);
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
  EXPECT_TRUE(QTest::qWaitFor([&] { return fenetre.geometry() == avant; }, 5000))
      << "de retour à sa place, vue à " << fenetre.geometry().x() << "," << fenetre.geometry().y();
  navigateurCle().attacher(nullptr);
}

}  // namespace
}  // namespace quillax
