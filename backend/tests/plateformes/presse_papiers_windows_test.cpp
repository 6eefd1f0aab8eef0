#include <gtest/gtest.h>

#include "services/presse_papiers.hpp"

namespace quillax {
namespace {

// PowerShell ends a single-quoted string at any of its four typographic
// quotes too: a user named D’Angelo must not break the script.
TEST(PressePapiersWindows, ApostrophesTypographiquesDoublees) {
  const auto commande =
      presse_papiers::commande_windows("C:\\Users\\D\u2019Angelo\\a\u2018b\u201Ac\u201Bd'e\u2026f\u2013g.png");
  ASSERT_EQ(commande.size(), 5u);
  EXPECT_NE(commande[4].find("FromFile('C:\\Users\\D\u2019\u2019Angelo\\a\u2018\u2018b\u201A\u201Ac\u201B\u201Bd''e"
                             "\u2026f\u2013g.png')"),
            std::string::npos)
      << commande[4];
}

}  // namespace
}  // namespace quillax
