/*
 * Feeds sample wmctrl listings to the parser, first line by line and then as a whole output. The
 * single-line test covers field splitting and the lines that must be rejected; the other adds the
 * size filter and the lookup of an application name from the process number.
 */
#include <gtest/gtest.h>

#include "capture/wmctrl.hpp"

namespace quillax::capture {
namespace {

TEST(LigneWmctrl, ChampsEtTitreAvecSesEspaces) {
  struct Cas {
    const char* ligne;
    std::optional<Fenetre> attendu;  // application stays empty here
    std::int64_t pid;
  };
  // The fields are identifier, desktop, process, x, y, width, height, host and title. Runs of
  // spaces or tabs separate the first eight; the title keeps its inner and trailing spaces. The
  // identifier is hexadecimal with or without 0x.
  const Cas cas[] = {
      {"0x00600030  0 4242   274  556  93   68   vm a  b   c", Fenetre{0x600030, "a  b   c", "", 274, 556, 93, 68}, 4242},
      {"0x0040002c  2 0      -20  40   900  300  vm N/A", Fenetre{0x40002c, "N/A", "", -20, 40, 900, 300}, 0},
      {"  0x1\t0\t7\t1\t2\t3\t4\thote\tonglet\tet fin  ", Fenetre{1, "onglet\tet fin  ", "", 1, 2, 3, 4}, 7},
      {"600030 0 1 0 0 100 100 vm sans préfixe", Fenetre{0x600030, "sans préfixe", "", 0, 0, 100, 100}, 1},
      // Windows without a title have eight fields only.
      {"0x00600030  0 4242   274  556  93   68   vm", std::nullopt, 0},
      {"0x00600030  0 4242   274  556  93   68   vm   ", std::nullopt, 0},
      // Shown on every desktop (panels, docks).
      {"0x00a00003 -1 1234   0    0    1280 30   vm Panneau", std::nullopt, 0},
      {"0xZZ 0 1 0 0 100 100 vm identifiant illisible", std::nullopt, 0},
      {"0x10 0 abc 0 0 100 100 vm processus illisible", std::nullopt, 0},
      {"0x10 0 1 0 0 12.5 100 vm largeur décimale", std::nullopt, 0},
      {"0x10 0 1 0 0 100 99999999999 vm hauteur trop grande", std::nullopt, 0},
      {"", std::nullopt, 0},
  };
  for (const auto& c : cas) {
    const auto lue = lire_ligne_wmctrl(c.ligne);
    // Stops the test on a mismatch, so past the next line both optionals hold a value.
    ASSERT_EQ(lue.has_value(), c.attendu.has_value()) << c.ligne;
    if (!lue) continue;
    EXPECT_EQ(en_json(lue->fenetre), en_json(*c.attendu)) << c.ligne;
    EXPECT_EQ(lue->pid, c.pid) << c.ligne;
  }
}

TEST(LigneWmctrl, SortieEntiereFiltreeParTaille) {
  // A window needs at least 80 by 60: 79x600 fails on width, 800x59 on height. The first line ends
  // in \r\n and its title must not keep the \r; the last has no line end and still counts.
  const std::string sortie =
      "0x01 0 11 0 0 80 60 vm juste assez\r\n"
      "0x02 0 12 0 0 79 600 vm trop étroite\n"
      "0x03 0 13 0 0 800 59 vm trop basse\n"
      "0x04 0 14 0 0 100 40 vm bandeau\n"
      "ligne illisible\n"
      "0x05 -1 15 0 0 1280 30 vm panneau\n"
      "0x06 1 16 5 6 640 480 vm autre bureau";
  const auto fenetres = fenetres_wmctrl(sortie, [](std::int64_t pid) { return "app" + std::to_string(pid); });
  Json json = Json::array();
  for (const auto& f : fenetres) json.push_back(en_json(f));
  EXPECT_EQ(json, Json::parse(R"([
    {"id":1,"titre":"juste assez","application":"app11","gauche":0,"haut":0,"largeur":80,"hauteur":60},
    {"id":6,"titre":"autre bureau","application":"app16","gauche":5,"haut":6,"largeur":640,"hauteur":480}])"));
}

}  // namespace
}  // namespace quillax::capture
