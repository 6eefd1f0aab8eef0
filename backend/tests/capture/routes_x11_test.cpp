/*
 * Runs the engine against a virtual X display and checks what its routes report about real
 * windows. A test first prepares the display if needed, calls demarrer(), opens windows, then
 * compares the HTTP answers with what X tools show. Previews are decoded back to pixels, so the
 * tests can check size and content and not just the status. The last test adds a Wayland variable
 * to show that it takes precedence over a working X server.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/json.hpp"
#include "bureau_x11.hpp"
#include "config/jeton.hpp"
#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::outil;

// A display with openbox and the real engine serving it.
class RoutesX11 : public ::testing::Test {
 protected:
  // Called by each test and not from SetUp, so that monitors and environment can be set
  // beforehand. It must run before get(), since moteur_ is empty until then.
  void demarrer(std::map<std::string, std::string> environnement = {}) {
    test::OptionsMoteur options;
    options.environnement = std::move(environnement);
    moteur_.emplace(std::move(options));
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
  }

  httplib::Result get(const std::string& chemin) {
    return moteur_->client().Get(chemin, {{"X-Quillax-Jeton", config::jeton_local()}});
  }

  Json get_json(const std::string& chemin) {
    auto r = get(chemin);
    // Throwing fails the test with the path in its message, instead of reading a response that
    // does not exist.
    if (!r) throw std::runtime_error("pas de réponse: " + chemin);
    return Json::parse(r->body);
  }

  Image decoder(const std::string& png) {
    const fs::path chemin = dossier_.chemin() / "apercu.png";
    // The unnamed stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is loaded.
    std::ofstream(chemin, std::ios::binary) << png;
    return images::charger(chemin);
  }

  // Gives a null Json when the id is not listed, so callers check is_null() before reading fields.
  Json fenetre_listee(std::int64_t id) {
    const Json liste = get_json("/api/fenetres");
    for (const Json& f : liste["fenetres"])
      if (f["id"] == id) return f;
    return nullptr;
  }

  test::EnvironnementIsole isole_;
  test::Xvfb xvfb_;
  test::DossierTemporaire dossier_;
  // Declared last, so the engine is stopped before the folder, the display and the environment it
  // runs in go away.
  std::optional<test::Moteur> moteur_;
};

TEST_F(RoutesX11, DeuxEcrans) {
  // The geometry is pixels/millimetres for width, then height, then the offset. The two monitors
  // split the 1280 × 800 screen into halves, which must be listed after the whole desktop, entry
  // 0.
  outil({"xrandr", "--setmonitor", "GAUCHE", "640/169x800/211+0+0", "screen"});
  outil({"xrandr", "--setmonitor", "DROITE", "640/169x800/211+640+0", "none"});
  demarrer();
  EXPECT_EQ(get_json("/api/ecrans"), Json::parse(R"({"ecrans":[
    {"id":0,"gauche":0,"haut":0,"largeur":1280,"hauteur":800,"principal":false,"nom":null},
    {"id":1,"gauche":0,"haut":0,"largeur":640,"hauteur":800,"principal":true,"nom":null},
    {"id":2,"gauche":640,"haut":0,"largeur":640,"hauteur":800,"principal":false,"nom":null}],
    "souris":null,"ecran_souris":1})"));
}

TEST_F(RoutesX11, ApercuTientDans440SansAgrandirNiRienEcrire) {
  demarrer();
  struct Cas {
    const char* titre;
    const char* geometrie;
    int largeur;
    int hauteur;
  };
  // A width of 900 is reduced to 440, and the height follows: 300 × 440 / 900 ≈ 147. The 200 × 100
  // window already fits and keeps its size. The double space in the first title checks that titles
  // are not tidied up.
  const Cas cas[] = {{"grande  fenetre", "900x300+10+10", 440, 147}, {"petite", "200x100+10+400", 200, 100}};
  for (const auto& c : cas) {
    const auto ouverte = test::ouvrir_fenetre(xvfb_, c.titre, c.geometrie);
    const Json listee = fenetre_listee(ouverte.id);
    ASSERT_FALSE(listee.is_null()) << c.titre;
    EXPECT_EQ(listee["titre"], c.titre);
    EXPECT_EQ(listee["application"], "xmessage");

    auto r = get("/api/fenetres/" + std::to_string(ouverte.id) + "/apercu");
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store, max-age=0");
    const Image apercu = decoder(r->body);
    EXPECT_EQ(apercu.largeur, c.largeur) << c.titre;
    // One pixel of tolerance leaves room for how the reduced height is rounded.
    EXPECT_NEAR(apercu.hauteur, c.hauteur, 1) << c.titre;
  }
  // Asking for a preview must not leave a file in either folder of the user's data.
  EXPECT_TRUE(fs::is_empty(isole_.donnees() / "captures"));
  EXPECT_TRUE(fs::is_empty(isole_.donnees() / "vignettes"));
}

// The picker is shown over the windows it offers: a preview shows the window itself, not
// what covers part of it.
TEST_F(RoutesX11, ApercuSansCeQuiCouvreLaFenetre) {
  demarrer();
  const auto dessous = test::ouvrir_fenetre(xvfb_, "dessous", "300x200+20+40", 0, "#ff0000");
  const auto dessus = test::ouvrir_fenetre(xvfb_, "dessus", "200x150+170+120", 0, "#0000ff");
  // The real positions are read back because a window manager may not place a window exactly where
  // it was asked to. If it did, the shared point would be 170 - 20 + 5 = 155 across and 120 - 40 +
  // 5 = 85 down in the lower window.
  const auto place_dessous = test::place_xwininfo(dessous.id);
  const auto place_dessus = test::place_xwininfo(dessus.id);
  // A point of the lower window under the upper one, away from the upper one's text.
  const int x = place_dessus.gauche - place_dessous.gauche + 5;
  const int y = place_dessus.haut - place_dessous.haut + 5;
  const fs::path ecran = dossier_.chemin() / "ecran.png";
  outil({"import", "-window", "root", ecran.string()});
  // Checks the setup first: if the upper window did not cover this point, a red pixel in the
  // preview would prove nothing.
  ASSERT_EQ(test::pixel(images::charger(ecran), place_dessus.gauche + 5, place_dessus.haut + 5), 0x0000ffu)
      << "la fenêtre du dessus couvre bien ce point";

  auto r = get("/api/fenetres/" + std::to_string(dessous.id) + "/apercu");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const Image apercu = decoder(r->body);
  // At 300 wide the preview is not reduced, so window coordinates can be used in it directly.
  ASSERT_EQ(apercu.largeur, 300);
  ASSERT_GT(apercu.hauteur, y);
  EXPECT_EQ(test::pixel(apercu, x, y), 0xff0000u);
  EXPECT_EQ(test::pixel(apercu, 5, 5), 0xff0000u);
  // Put back on the screen as it was.
  outil({"import", "-window", "root", ecran.string()});
  // Taking the preview must not change the stacking: the blue window still covers the shared
  // point, and the red one still shows at its own corner.
  EXPECT_EQ(test::pixel(images::charger(ecran), place_dessus.gauche + 5, place_dessus.haut + 5), 0x0000ffu);
  EXPECT_EQ(test::pixel(images::charger(ecran), place_dessous.gauche + 5, place_dessous.haut + 5), 0xff0000u);
}

TEST_F(RoutesX11, ApercuDUneFenetreFermee) {
  demarrer();
  const auto ouverte = test::ouvrir_fenetre(xvfb_, "fermee bientot", "300x200+10+10");
  // Seeing the window listed first ties the 404 to its closing, and not to an id that never
  // existed.
  ASSERT_FALSE(fenetre_listee(ouverte.id).is_null());
  test::fermer_fenetre(ouverte);
  auto r = get("/api/fenetres/" + std::to_string(ouverte.id) + "/apercu");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  EXPECT_EQ(r->body, R"({"erreur":"Fenêtre introuvable (elle a peut-être été fermée)."})");
}

TEST_F(RoutesX11, FenetreEnPartieHorsEcranSansArreterLeMoteur) {
  demarrer();
  const auto ouverte = test::ouvrir_fenetre(xvfb_, "debordante", "400x300+100+100");
  // At 1100,650 a 400 × 300 window passes the right and bottom edges of the 1280 × 800 screen.
  test::deplacer_fenetre(ouverte, 1100, 650);
  const Json listee = fenetre_listee(ouverte.id);
  ASSERT_FALSE(listee.is_null());

  // The preview shows the whole window, kept apart by the server; a capture takes what the
  // screen shows, its visible part.
  auto r = get("/api/fenetres/" + std::to_string(ouverte.id) + "/apercu");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const Image apercu = decoder(r->body);
  EXPECT_EQ(apercu.largeur, listee["largeur"].get<int>());
  EXPECT_EQ(apercu.hauteur, listee["hauteur"].get<int>());
  auto capture = moteur_->client().Post("/api/captures", {{"X-Quillax-Jeton", config::jeton_local()}},
                                        Json{{"mode", "fenetre"}, {"fenetre", ouverte.id}}.dump(), "application/json");
  ASSERT_TRUE(capture);
  ASSERT_EQ(capture->status, 201) << capture->body;
  // Only the part up to the screen edge is taken. With a left edge at 1100 the capture is 180
  // wide, and with a top at 650 it is 150 high. The listed position is used because the window
  // manager may shift the window.
  EXPECT_EQ(Json::parse(capture->body)["largeur"], 1280 - listee["gauche"].get<int>());
  EXPECT_EQ(Json::parse(capture->body)["hauteur"], 800 - listee["haut"].get<int>());

  auto sante = moteur_->client().Get("/api/sante");
  ASSERT_TRUE(sante);
  EXPECT_EQ(sante->status, 200);
}

// Titles read right in any locale, however the window gave its name.
TEST_F(RoutesX11, TitresNonAsciiSousLaLocaleC) {
  // In the C locale, text converted through the locale would lose accents and dashes, so this
  // shows that the titles do not depend on it.
  demarrer({{"LC_ALL", "C"}, {"LANG", "C"}});
  // xmessage names itself in compound text only, without _NET_WM_NAME.
  const auto composee = test::ouvrir_fenetre(xvfb_, "Café — Éditeur", "300x200+10+10");
  // A UTF-8 _NET_WM_NAME is the title, whatever WM_NAME says.
  const auto utf8 = test::ouvrir_fenetre(xvfb_, "ancien nom", "300x200+10+300");
  // The format 8u makes xprop store the value as UTF-8 text.
  outil({"xprop", "-id", std::to_string(utf8.id), "-f", "_NET_WM_NAME", "8u", "-set", "_NET_WM_NAME",
         "Œuvre ½ — ça"});
  struct Cas {
    std::int64_t id;
    const char* titre;
  };
  for (const Cas& c : {Cas{composee.id, "Café — Éditeur"}, Cas{utf8.id, "Œuvre ½ — ça"}}) {
    const Json listee = fenetre_listee(c.id);
    ASSERT_FALSE(listee.is_null()) << c.titre;
    EXPECT_EQ(listee["titre"], c.titre);
  }
}

// XWayland would answer X11 grabs with black pictures: under Wayland the
// engine uses the fallbacks even with a working X server beside it.
TEST_F(RoutesX11, SousWaylandMalgreUnServeurX) {
  demarrer({{"WAYLAND_DISPLAY", "wayland-quillax"}});
  const auto ouverte = test::ouvrir_fenetre(xvfb_, "sous wayland", "300x200+10+10");

  EXPECT_EQ(get_json("/api/ecrans"), Json::parse(R"({"ecrans":[
    {"id":0,"gauche":0,"haut":0,"largeur":0,"hauteur":0,"principal":true}],"souris":null,"ecran_souris":0})"));
  ASSERT_FALSE(fenetre_listee(ouverte.id).is_null());
  auto r = get("/api/fenetres/" + std::to_string(ouverte.id) + "/apercu");
  ASSERT_TRUE(r);
  // The window is still listed, so this is 409 and not 404: it exists, but cannot be captured in
  // this session.
  EXPECT_EQ(r->status, 409);
  EXPECT_EQ(Json::parse(r->body)["erreur"],
            "La capture de fenêtre n'est pas disponible sous Wayland. Utilisez la capture de zone ou le plein écran.");
}

}  // namespace
}  // namespace quillax
