// The scrolling capture's bar under sway, where a window cannot place itself: it floats
// beside the area, as under X11, instead of being tiled over the user's windows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGuiApplication>
#include <QScreen>
#include <QTest>

#include "ecrans/defilement/barre_defilement.hpp"
#include "plateforme/placement_sway.hpp"
#include "support/environnement_wayland.hpp"
#include "support/fenetres_sway.hpp"

namespace quillax {
namespace {

constexpr int LIMITE_MS = 15000;

// The expected place comes from placeBarre, fed with the size the bar really has once shown, so
// what is tested is where sway puts the window and not the arithmetic.
TEST(BarreDefilementWayland, FlotteACoteDeLaZone) {
  if (!test::swayCourant()) GTEST_SKIP() << test::raisonSansWayland();
  const QRect sortie = test::sortieSway(*test::swayCourant(), QStringLiteral("HEADLESS-1"));
  ASSERT_FALSE(sortie.isEmpty());
  const QRect zone(sortie.x() + 10, sortie.y() + 10, 150, 200);
  FenetreDefilement barre;
  barre.montrer(zone, false);
  const QPoint attendue = placeBarre(zone, barre.size(), sortie);
  // Guards the test itself: if the computed place were the output's corner, a window that was
  // never moved could match it by chance.
  ASSERT_NE(attendue, sortie.topLeft()) << "la sortie laisse de la place à droite de la zone: " << sortie.width() << "x"
                                        << sortie.height() << ", barre " << barre.width() << "x" << barre.height();
  std::optional<test::FenetreSway> vue;
  // Sway places the window in its own time, so it is asked again until the place matches. Past
  // this assertion vue holds a window, which the two checks below rely on.
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        vue = test::fenetreSway(*test::swayCourant(), getpid());
        return vue && vue->rect.topLeft() == attendue;
      },
      LIMITE_MS))
      << "sway la place en " << (vue ? vue->rect.x() : -1) << ", " << (vue ? vue->rect.y() : -1) << " au lieu de "
      << attendue.x() << ", " << attendue.y();
  EXPECT_FALSE(vue->rect.intersects(zone)) << "la barre ne couvre pas la zone";
  EXPECT_LT(vue->rect.width(), sortie.width() / 2) << "flottante, pas en mosaïque";
}

TEST(PlacementSway, RegleDuTitreExact) {
  const struct {
    const char* titre;
    const char* regle;
  } cas[] = {
      {"Quillax · Défilement", R"(for_window [title="^Quillax · Défilement$"] "floating enable, move absolute position 10 20")"},
      {"a.b (c)", R"(for_window [title="^a\.b \(c\)$"] "floating enable, move absolute position 10 20")"},
      {"dit \"x\"", R"(for_window [title="^dit \"x\"$"] "floating enable, move absolute position 10 20")"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(reglePlacementSway(QString::fromUtf8(c.titre), {10, 20}).toStdString(), c.regle) << c.titre;
}

}  // namespace
}  // namespace quillax
