/*
 * Checks how arguments are joined into one Windows command line, where quotes surround an argument
 * that is empty or holds whitespace or a quote, and backslashes double when a quote follows them.
 */
#include <gtest/gtest.h>

#include "services/ligne_windows.hpp"

namespace quillax {
namespace {

// Each expected line read back by CommandLineToArgvW's rules gives the arguments again.
TEST(LigneWindows, ChaqueArgumentRelisTelQuel) {
  struct Cas {
    std::vector<std::string> arguments;
    std::string ligne;
  };
  const Cas cas[] = {
      {{"powershell", "-NoProfile"}, "powershell -NoProfile"},
      {{R"(C:\Program Files\outil.exe)", "x"}, R"("C:\Program Files\outil.exe" x)"},
      {{"a", ""}, R"(a "")"},
      {{"a b", "c\td", "e\nf", "g\vh"}, "\"a b\" \"c\td\" \"e\nf\" \"g\vh\""},
      {{R"(a\b)", R"(a\\b c)"}, R"(a\b "a\\b c")"},
      {{R"(a"b)"}, R"("a\"b")"},
      {{R"(a\"b)"}, R"("a\\\"b")"},
      {{R"(C:\dossier avec espace\)"}, R"("C:\dossier avec espace\\")"},
      {{R"(fin\\)"}, R"(fin\\)"},
      {{R"(fin \\)"}, R"("fin \\\\")"},
      {{"$img = [X]::FromFile('C:\\l''été.png');$img.Dispose()"},
       "\"$img = [X]::FromFile('C:\\l''été.png');$img.Dispose()\""},
  };
  for (const auto& c : cas) EXPECT_EQ(ligne_de_commande_windows(c.arguments), c.ligne) << c.ligne;
}

}  // namespace
}  // namespace quillax
