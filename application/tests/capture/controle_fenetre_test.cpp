/*
 * Checks the conversion of rectangles from device pixels to logical ones, one table row per
 * position relative to the displays, then with no display at all.
 */
#include <gtest/gtest.h>

#include "plateforme/controle_fenetre.hpp"

namespace quillax {
namespace {

TEST(VersLogique, DisplaysScaledAroundTheirCorner) {
  // Two displays side by side in device pixels: 1920 wide at ratio 1, then 5120 wide at 2.
  const std::vector<EcranLogique> ecrans{{QRect(0, 0, 1920, 1080), 1.0}, {QRect(1920, 0, 2560, 1440), 2.0}};
  const struct {
    const char* cas;
    QRect natif;
    QRect attendu;
  } cas[] = {
      {"premier écran", QRect(0, 0, 1920, 1080), QRect(0, 0, 1920, 1080)},
      {"second écran, double densité", QRect(1920, 0, 5120, 2880), QRect(1920, 0, 2560, 1440)},
      {"zone dans le second", QRect(2920, 1000, 400, 200), QRect(2420, 500, 200, 100)},
      {"hors de tout écran: le premier", QRect(-500, -500, 100, 100), QRect(-500, -500, 100, 100)},
  };
  // For the zone in the second display, the offset from its corner is halved: 1920 + (2920 − 1920)
  // / 2 = 2420.
  for (const auto& c : cas) EXPECT_EQ(versLogique(c.natif, ecrans), c.attendu) << c.cas;
  EXPECT_EQ(versLogique(QRect(1, 2, 3, 4), {}), QRect(1, 2, 3, 4)) << "sans écran connu, tel quel";
}

}  // namespace
}  // namespace quillax
