// The scrolling capture under headless sway: the user scrolls (here the test, with the
// arrow key through a virtual keyboard) a window of the test's own while the session grabs
// through the compositor's screen copy.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <optional>
#include <thread>

#include "base/json.hpp"
#include "capture/core.hpp"
#include "config/jeton.hpp"
#include "services/images.hpp"
#include "support/moteur.hpp"
#include "wayland/session_sway.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// The sway rule and the tree search both recognise the window by this title; under another one
// SetUp would wait fifteen seconds and fail.
constexpr const char* TITRE = "quillax-defilement-qt";
constexpr int LARGEUR = 400;
// The window shows a header of 40 rows, a view of 300 and a footer of 30, so 370 rows in all; the
// finished capture replaces the view with the whole page, which makes 40 + 1200 + 30 = 1270.
constexpr int HAUTEUR_PAGE = 1200;
constexpr int VUE = 300;
constexpr int ENTETE = 40;
constexpr int PIED = 30;
constexpr int CRAN = 20;  // one press of the arrow key, less than one row of the page's table

// Every pixel differs from its neighbours; rows 500 to 800 are a table of identical rows.
Image page_test() {
  Image page{LARGEUR, HAUTEUR_PAGE, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(LARGEUR) * HAUTEUR_PAGE * 3)};
  for (int y = 0; y < HAUTEUR_PAGE; ++y)
    for (int x = 0; x < LARGEUR; ++x) {
      std::uint8_t* p = page.octets.data() + (static_cast<std::size_t>(y) * LARGEUR + x) * 3;
      if (y >= 500 && y < 800) {
        // The pattern repeats every 24 rows: one full line, then dashes 30 pixels wide on rows 7
        // to 15. Inside the table a shift of 20 rows therefore looks the same as one of 44. After
        // 25 presses of 20 rows the 300-row view starts at row 500 and holds nothing but the
        // table.
        const bool trait = (y - 500) % 24 == 0 || (x % 50 < 30 && (y - 500) % 24 > 6 && (y - 500) % 24 < 16);
        p[0] = p[1] = p[2] = trait ? 60 : 245;
      } else {
        p[0] = static_cast<std::uint8_t>(x);
        p[1] = static_cast<std::uint8_t>(y);
        // Red and green keep the low eight bits of x and y, blue the bits above, so no two
        // positions outside the table share a colour. At x = 300, y = 1100 the pixel is 44, 76 and
        // 16 | 4 = 20.
        p[2] = static_cast<std::uint8_t>((x >> 8) << 4 | (y >> 8));
      }
    }
  return page;
}

Image bandeau(int hauteur, std::uint8_t teinte) {
  // Bands are 500 pixels wide, 100 more than the page; empiler keeps the first 400 when it builds
  // the expected capture.
  Image image{LARGEUR + 100, hauteur, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(LARGEUR + 100) * hauteur * 3)};
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < LARGEUR + 100; ++x) {
      std::uint8_t* p = image.octets.data() + (static_cast<std::size_t>(y) * image.largeur + x) * 3;
      // Red wraps modulo 256, so x = 100 gives 300 - 256 = 44. The shade in blue is what tells the
      // header (200) from the footer (90).
      p[0] = static_cast<std::uint8_t>(x * 3);
      p[1] = static_cast<std::uint8_t>(y * 5);
      p[2] = teinte;
    }
  return image;
}

// The rows' first LARGEUR pixels, stacked.
void empiler(Image& cible, const Image& source, int debut, int lignes) {
  // Appends to whatever the target already holds, so an image is built from top to bottom by
  // successive calls. The source needs three channels, at least LARGEUR columns and the rows asked
  // for, and must be another image than the target, whose growth would invalidate the iterators
  // being copied from.
  cible.largeur = LARGEUR;
  cible.hauteur += lignes;
  for (int y = debut; y < debut + lignes; ++y) {
    const auto ligne = source.octets.begin() + static_cast<std::ptrdiff_t>(y) * source.largeur * 3;
    cible.octets.insert(cible.octets.end(), ligne, ligne + LARGEUR * 3);
  }
}

// Polls until the condition holds; false after fifteen seconds.
template <typename C>
bool attendre(C&& condition) {
  // The condition is tested before the clock, so it runs at least once, and an exception it throws
  // goes straight to the caller.
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(15);
  while (!condition()) {
    if (std::chrono::steady_clock::now() > limite) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

// Starts sway, the engine and the scrolling window in SetUp, then leaves the window's rectangle in
// zone_ for the requests and the grabs. The test body relies on the page still being at its top.
class DefilementWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      sway_.emplace(std::vector<test::SortieSway>{{"HEADLESS-1", 800, 600, 0, 0, 1, "#203040"}});
    } catch (const test::SwayIndisponible& e) {
      GTEST_SKIP() << e.what();
    }
    // The home changes owner before the engine starts, because the engine is launched through the
    // session's prefix and may run as another user than the test.
    sway_->donner(isole_.maison());
    test::OptionsMoteur options;
    options.lanceur = sway_->lanceur();
    options.executable = sway_->installer(QUILLAX_BACKEND_EXE);
    options.environnement = sway_->environnement();
    options.environnement["QUILLAX_DONNEES"] = isole_.donnees().string();
    moteur_.emplace(std::move(options));
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();

    const fs::path dossier = sway_->dossier() / "fenetre";
    fs::create_directory(dossier);
    // The stream is a temporary: it is flushed and closed at the end of its statement, so the
    // picture is complete before its path is handed to the window.
    const auto ecrire = [&](const Image& image, const char* nom) {
      std::ofstream(dossier / nom, std::ios::binary) << images::encoder_png(image);
      return (dossier / nom).string();
    };
    const std::string fichiers = ecrire(entete_, "entete.png") + " " + ecrire(page_, "page.png") + " " +
                                 ecrire(pied_, "pied.png");
    sway_->donner(dossier);
    const fs::path fenetre = sway_->installer(QUILLAX_FENETRE_DEFILANTE);
    // The rule has to be in place before the window opens: a border would add to the area around
    // the content, and the height checked below is exactly 370.
    sway_->executer({"swaymsg", std::string("for_window [title=\"") + TITRE + "\"] border none"});
    // Sway itself launches the window, so this call does not wait for it to appear; the two polls
    // below do.
    sway_->executer({"swaymsg", "exec", "QT_QPA_PLATFORM=wayland " + fenetre.string() + " " + fichiers + " " +
                                            std::to_string(VUE) + " " + std::to_string(CRAN)});
    ASSERT_TRUE(attendre([&] { return zone_fenetre(); })) << "la fenêtre ne s'affiche pas";
    ASSERT_EQ((*zone_)["hauteur"], ENTETE + VUE + PIED);
    // Drawn once the page's first row shows under the header.
    ASSERT_TRUE(attendre([&] {
      // Row 40 of the grab, just under the header, has to equal row 0 of the page: that proves
      // both that the content is painted and that nothing has scrolled yet.
      Image vue{};
      empiler(vue, saisir(), ENTETE, 1);
      Image premiere{};
      empiler(premiere, page_, 0, 1);
      return vue.octets == premiere.octets;
    }));
  }

  // The window's place on the screen, from sway's tree, once it is there.
  bool zone_fenetre() {
    const Json arbre = Json::parse(sway_->executer({"swaymsg", "-r", "-t", "get_tree"}));
    std::optional<Json> trouve;
    // A lambda cannot name itself, hence the first parameter through which it recurses. The walk
    // covers tiled and floating children and does not stop at a match, so the last one found wins.
    const auto chercher = [&](const auto& soi, const Json& noeud) -> void {
      if (noeud.value("name", Json()).is_string() && noeud["name"] == TITRE) trouve = noeud["rect"];
      for (const char* enfants : {"nodes", "floating_nodes"})
        if (noeud.contains(enfants))
          for (const Json& n : noeud[enfants]) soi(soi, n);
    };
    chercher(chercher, arbre);
    if (!trouve) return false;
    // The keys are those the scrolling request expects, which lets the test send this object with
    // just a mode added.
    zone_ = Json{{"gauche", (*trouve)["x"]}, {"haut", (*trouve)["y"]}, {"largeur", (*trouve)["width"]},
                 {"hauteur", (*trouve)["height"]}};
    return true;
  }

  // The window as the test sees it, through grim.
  Image saisir() const {
    // Each call overwrites the same file. The width is fixed at LARGEUR, so the grab compares
    // directly with rows stacked by empiler.
    const fs::path fichier = sway_->dossier() / "vue.png";
    const auto n = [&](const char* cle) { return std::to_string((*zone_)[cle].get<int>()); };
    sway_->executer({"grim", "-g", n("gauche") + "," + n("haut") + " " + std::to_string(LARGEUR) + "x" + n("hauteur"),
                     fichier.string()});
    return images::charger(fichier);
  }

  // An unexpected status is recorded without stopping, and the body is still parsed and returned;
  // no response at all throws, since there is nothing to return.
  Json post(const std::string& chemin, const Json& corps, int statut_attendu) {
    auto r = moteur_->client().Post(chemin, {{"X-Quillax-Jeton", config::jeton_local()}}, corps.dump(),
                                    "application/json");
    if (!r) throw std::runtime_error("pas de réponse: " + chemin);
    EXPECT_EQ(r->status, statut_attendu) << chemin << ": " << r->body << moteur_->sortie();
    return Json::parse(r->body);
  }

  // Destruction runs in reverse order: the engine goes first, then the sway session it was using,
  // then the isolated folders.
  test::EnvironnementIsole isole_;
  std::optional<test::SessionSway> sway_;
  std::optional<test::Moteur> moteur_;
  Image page_ = page_test();
  Image entete_ = bandeau(ENTETE, 200);
  Image pied_ = bandeau(PIED, 90);
  std::optional<Json> zone_;  // gauche, haut, largeur, hauteur
};

TEST_F(DefilementWayland, DefilementManuelParCopieDEcran) {
  Json corps = *zone_;
  corps["mode"] = "automatique";
  // The engine cannot turn the wheel here: it says what to do instead.
  EXPECT_EQ(post("/api/defilement", corps, 409)["erreur"], std::string(capture::MESSAGE_SANS_MOLETTE));
  // The same rectangle is accepted once the mode is manual; the first grab is then the window as
  // it stands, 370 rows.
  corps["mode"] = "manuel";
  Json avancement = post("/api/defilement", corps, 201);
  const std::string session = avancement["session"];
  EXPECT_EQ(avancement["hauteur"], ENTETE + VUE + PIED);

  const int voulue = ENTETE + HAUTEUR_PAGE + PIED;
  // Reaching the bottom takes (1200 - 300) / 20 = 45 presses. The limit of 80 only ends a capture
  // that has stopped growing, which the height check after the loop then reports.
  int appuis = 0;
  while (avancement["hauteur"].get<int>() < voulue && ++appuis < 80) {
    // A new virtual keyboard for each call: a pause lets the window take its keymap.
    sway_->executer({"wtype", "-s", "150", "-k", "Down"});
    // One grab follows each press, so two neighbouring grabs differ by 20 rows, less than the
    // table's period of 24.
    avancement = post("/api/defilement/etape", Json{{"session", session}, {"mode", "manuel"}}, 200);
    ASSERT_FALSE(avancement["fin"].get<bool>()) << avancement["message"];
  }
  EXPECT_EQ(avancement["hauteur"], voulue);
  const Json fin = post("/api/defilement/terminer", Json{{"session", session}}, 201);
  EXPECT_EQ(fin["message"], "");
  EXPECT_EQ(fin["capture"]["mode"], "defilement");
  const Image obtenue = images::charger(isole_.donnees() / fin["capture"]["fichier"].get<std::string>());
  // The expected capture holds the header and the footer once each, around the whole page.
  Image attendue{};
  empiler(attendue, entete_, 0, ENTETE);
  empiler(attendue, page_, 0, HAUTEUR_PAGE);
  empiler(attendue, pied_, 0, PIED);
  ASSERT_EQ(obtenue.largeur, attendue.largeur);
  ASSERT_EQ(obtenue.hauteur, attendue.hauteur);
  // All 400 × 1270 × 3 = 1,524,000 bytes must match, so a seam off by one row or a header repeated
  // in the middle fails.
  EXPECT_TRUE(obtenue.octets == attendue.octets);
}

}  // namespace
}  // namespace quillax
