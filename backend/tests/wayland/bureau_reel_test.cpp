// The engine on each real desktop: its display and the display's capture
// through the desktop's own portal.
#include <chrono>

#include "capture/core.hpp"
#include "services/images.hpp"
#include "wayland/bureau_reel.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::BureauReel;
using test::HAUTEUR_BUREAU;
using test::LARGEUR_BUREAU;
using test::PIXELS_PAR_UNITE;

// The virtual monitor as the compositor describes it: named, in its layout's units.
TEST_F(BureauReel, EcranDuBureau) {
  demarrer();
  const Json ecrans = get_json("/api/ecrans")["ecrans"];
  ASSERT_EQ(ecrans.size(), 2u) << ecrans;
  EXPECT_EQ(ecrans[1]["largeur"], LARGEUR_BUREAU / PIXELS_PAR_UNITE);
  EXPECT_EQ(ecrans[1]["hauteur"], HAUTEUR_BUREAU / PIXELS_PAR_UNITE);
  EXPECT_EQ(ecrans[1]["principal"], true);
  ASSERT_TRUE(ecrans[1]["nom"].is_string()) << ecrans;
  EXPECT_FALSE(ecrans[1]["nom"].get<std::string>().empty());
}

// With the permission given, the display comes through the desktop's own
// portal, at the monitor's size in pixels; nothing else runs and no file is
// left behind.
TEST_F(BureauReel, CaptureEcranParLePortail) {
  session->fixer_permission_capture("yes");
  demarrer();
  for (int ecran : {1, 0}) {
    SCOPED_TRACE(ecran);
    const auto debut = std::chrono::steady_clock::now();
    auto r = capturer(ecran);
    const auto duree = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - debut);
    RecordProperty("capture_ms_ecran_" + std::to_string(ecran), static_cast<int>(duree.count()));
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << r->body << moteur_->sortie();
    const Json fiche = Json::parse(r->body);
    EXPECT_EQ(fiche["largeur"], LARGEUR_BUREAU);
    EXPECT_EQ(fiche["hauteur"], HAUTEUR_BUREAU);
    EXPECT_EQ(fiche["echelle"], static_cast<double>(PIXELS_PAR_UNITE));
    const Image photo = images::charger(isole_.donnees() / fiche["fichier"].get<std::string>());
    EXPECT_EQ(photo.largeur, LARGEUR_BUREAU);
    EXPECT_EQ(photo.hauteur, HAUTEUR_BUREAU);
  }
  EXPECT_EQ(appels_grim(), "");
  // The portal's copies (GNOME's in the home, KDE's in its pictures) are gone.
  for (const auto& entree : fs::recursive_directory_iterator(session->maison()))
    EXPECT_NE(entree.path().extension(), ".png") << entree.path();
}

// Neither desktop offers a screen copy of its own: the scrolling capture, manual or
// automatic, says so and leaves no session behind.
TEST_F(BureauReel, DefilementRefuseSansCopieDEcran) {
  session->fixer_permission_capture("yes");
  demarrer();
  const struct {
    const char* mode;
    std::string_view message;
  } cas[] = {{"manuel", capture::MESSAGE_SANS_SERIE}, {"automatique", capture::MESSAGE_SANS_MOLETTE}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.mode);
    auto r = post("/api/defilement",
                  Json{{"gauche", 10}, {"haut", 10}, {"largeur", 300}, {"hauteur", 200}, {"mode", c.mode}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 409) << r->body;
    EXPECT_EQ(Json::parse(r->body)["erreur"], std::string(c.message));
  }
  EXPECT_FALSE(fs::exists(isole_.donnees() / "defilement")) << "aucune session commencée";
}

}  // namespace
}  // namespace quillax
