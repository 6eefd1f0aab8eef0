/*
 * Checks that a list of screens comes back in its own order with their bounding box put in front,
 * and that no screens give an empty list, not an empty box.
 */
#include <gtest/gtest.h>

#include "capture/bureau_entier.hpp"

namespace quillax::capture {
namespace {

TEST(BureauEntier, LaBoiteAutourDesEcransDAbord) {
  struct Cas {
    const char* quoi;
    std::vector<Zone> ecrans;
    std::vector<Zone> attendu;
  };
  // With a screen on the left, x runs from -1280 to 1920, so the width is 3200, and y from 0 to
  // 200 + 1024 = 1224.
  const Cas cas[] = {
      {"aucun écran", {}, {}},
      {"un écran", {{0, 0, 1920, 1080}}, {{0, 0, 1920, 1080}, {0, 0, 1920, 1080}}},
      {"un écran à gauche du principal",
       {{0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}},
       {{-1280, 0, 3200, 1224}, {0, 0, 1920, 1080}, {-1280, 200, 1280, 1024}}},
      {"un écran au-dessus du principal",
       {{0, 0, 1440, 900}, {-240, -1080, 1920, 1080}},
       {{-240, -1080, 1920, 1980}, {0, 0, 1440, 900}, {-240, -1080, 1920, 1080}}},
  };
  for (const auto& c : cas) EXPECT_EQ(avec_bureau_entier(c.ecrans), c.attendu) << c.quoi;
}

}  // namespace
}  // namespace quillax::capture
