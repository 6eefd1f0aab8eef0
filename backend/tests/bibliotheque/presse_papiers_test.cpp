/*
 * Checks the exact argument lists built to copy an image file to the clipboard on macOS and
 * Windows, without running them. The path ends up inside a script's string literal, so each test
 * uses a path holding the characters that could end that literal early.
 */
#include <gtest/gtest.h>

#include "services/presse_papiers.hpp"

namespace quillax {
namespace {

using presse_papiers::commande_mac;
using presse_papiers::commande_windows;

TEST(PressePapiers, ScriptMacEchappeBarresEtGuillemets) {
  const auto commande = commande_mac(R"(/tmp/a "b"\c.png)");
  ASSERT_EQ(commande.size(), 3u);
  EXPECT_EQ(commande[0], "osascript");
  EXPECT_EQ(commande[1], "-e");
  // In the AppleScript literal, each quote gains a backslash and each backslash is doubled: \c
  // becomes \\c.
  EXPECT_EQ(commande[2], R"(set the clipboard to (read (POSIX file "/tmp/a \"b\"\\c.png") as «class PNGf»))");
}

TEST(PressePapiers, ScriptWindowsDoubleLesApostrophes) {
  const auto commande = commande_windows(R"(C:\Users\l'été\x.png)");
  ASSERT_EQ(commande.size(), 5u);
  EXPECT_EQ(std::vector<std::string>(commande.begin(), commande.begin() + 4),
            (std::vector<std::string>{"powershell", "-NoProfile", "-STA", "-Command"}));
  EXPECT_EQ(commande[4],
            "Add-Type -AssemblyName System.Windows.Forms;Add-Type -AssemblyName System.Drawing;"
            "$img = [System.Drawing.Image]::FromFile('C:\\Users\\l''été\\x.png');"
            "[System.Windows.Forms.Clipboard]::SetImage($img);$img.Dispose()");
}

}  // namespace
}  // namespace quillax
