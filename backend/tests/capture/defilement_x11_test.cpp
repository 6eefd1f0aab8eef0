#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

// The HTTP client before Xlib, whose macros (Success, None...) break it.
#include "support/moteur.hpp"

#include "base/base64.hpp"
#include "base/json.hpp"
#include "bureau_x11.hpp"
#include "capture/saisisseur.hpp"
#include "config/donnees.hpp"
#include "config/jeton.hpp"
#include "plateformes/x11/saisisseur_x11.hpp"
#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::outil;

constexpr const char* JETON = "X-Quillax-Jeton";

capture::Zone zone_xwininfo(const std::string& id) {
  std::istringstream lignes(outil({"xwininfo", "-id", id}));
  capture::Zone zone;
  const auto valeur = [](const std::string& ligne) { return std::stoi(ligne.substr(ligne.rfind(':') + 1)); };
  for (std::string ligne; std::getline(lignes, ligne);) {
    if (ligne.find("Absolute upper-left X:") != std::string::npos) zone.gauche = valeur(ligne);
    if (ligne.find("Absolute upper-left Y:") != std::string::npos) zone.haut = valeur(ligne);
    if (ligne.find("  Width:") != std::string::npos) zone.largeur = valeur(ligne);
    if (ligne.find("  Height:") != std::string::npos) zone.hauteur = valeur(ligne);
  }
  return zone;
}

Image saisir(const capture::Zone& zone) { return capture::en_rgb(capture::SaisisseurX11().saisir(zone)); }

// The zone once two grabs in a row are equal: what a scroll shows, drawn.
Image saisir_stable(const capture::Zone& zone) {
  Image avant = saisir(zone);
  for (;;) {
    Image apres = saisir(zone);
    if (apres.octets == avant.octets) return apres;
    avant = std::move(apres);
  }
}

Image lignes(const Image& image, int debut, int nombre) {
  Image partie{image.largeur, nombre, 3, {}};
  const std::size_t pas = static_cast<std::size_t>(image.largeur) * 3;
  partie.octets.assign(image.octets.begin() + debut * pas, image.octets.begin() + (debut + nombre) * pas);
  return partie;
}

// The rows' first `largeur` pixels.
Image gauche(const Image& image, int y, int nombre, int largeur = 400) {
  Image partie{largeur, nombre, 3, {}};
  for (int i = 0; i < nombre; ++i) {
    const auto debut = image.octets.begin() + (static_cast<std::size_t>(y + i) * image.largeur) * 3;
    partie.octets.insert(partie.octets.end(), debut, debut + largeur * 3);
  }
  return partie;
}

// Polls until the condition holds; false after ten seconds.
template <typename C>
bool attendre(C&& condition) {
  const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (!condition())
    if (std::chrono::steady_clock::now() > limite) return false;
  return true;
}

void empiler(Image& cible, const Image& source) {
  cible.largeur = source.largeur;
  cible.hauteur += source.hauteur;
  cible.octets.insert(cible.octets.end(), source.octets.begin(), source.octets.end());
}

// A display with openbox, the real engine, and a window of the test's own to scroll.
class DefilementX11 : public ::testing::Test {
 protected:
  void SetUp() override {
    moteur_.emplace();
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
  }

  Json post(const std::string& chemin, const Json& corps, int statut_attendu) {
    auto r = moteur_->client().Post(chemin, {{JETON, config::jeton_local()}}, corps.dump(), "application/json");
    if (!r) throw std::runtime_error("pas de réponse: " + chemin);
    EXPECT_EQ(r->status, statut_attendu) << chemin << ": " << r->body;
    return Json::parse(r->body);
  }

  // The whole scrolling capture through the engine's routes, to its end.
  Json capturer(const capture::Zone& zone, std::string& message) {
    Json avancement = post("/api/defilement",
                           Json{{"gauche", zone.gauche}, {"haut", zone.haut}, {"largeur", zone.largeur},
                                {"hauteur", zone.hauteur}},
                           201);
    const std::string session = avancement["session"];
    int etapes = 0;
    while (!avancement["fin"].get<bool>() && ++etapes < 400)
      avancement = post("/api/defilement/etape", Json{{"session", session}}, 200);
    EXPECT_TRUE(avancement["fin"].get<bool>());
    const Json fin = post("/api/defilement/terminer", Json{{"session", session}}, 201);
    message = fin["message"];
    EXPECT_FALSE(fs::exists(config::resoudre("defilement") / session));
    return fin["capture"];
  }

  Image image_de(const Json& fiche) {
    auto r = moteur_->client().Get("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/image",
                                   {{JETON, config::jeton_local()}});
    EXPECT_TRUE(r && r->status == 200);
    return images::decoder(r ? r->body : std::string());
  }

  test::EnvironnementIsole isole_;
  test::Xvfb xvfb_;
  std::optional<test::Moteur> moteur_;
};

// An xterm holding 300 numbered lines, from the top of its history to its
// end: every line of the result is the line the test itself sees there,
// each once and in order.
TEST_F(DefilementX11, TerminalDeTroisCentsLignes) {
  constexpr int BORD = 2;
  constexpr int RANGEES = 20;
  xvfb_.lancer({"xterm", "-T", "quillax-defilement", "-geometry", "50x20+10+10", "-fa", "DejaVu Sans Mono", "-fs",
                "10", "-e", "sh", "-c", "seq -f 'ligne %03g' 1 300; exec sleep 600"});
  const std::string id = outil({"xdotool", "search", "--sync", "--name", "quillax-defilement"}).substr(0, 20);
  const capture::Zone zone = zone_xwininfo(std::to_string(std::stol(id)));
  const int hauteur_ligne = (zone.hauteur - 2 * BORD) / RANGEES;
  ASSERT_EQ(zone.hauteur, 2 * BORD + RANGEES * hauteur_ligne);

  // Back to the top of the history, then page by page: the test's own view of each line.
  const Image fin_avant = saisir_stable(zone);
  outil({"xdotool", "mousemove", std::to_string(zone.gauche + 50), std::to_string(zone.haut + 50), "click",
         "--repeat", "100", "--delay", "1", "4"});
  Image page = saisir_stable(zone);
  ASSERT_TRUE(attendre([&] { return (page = saisir_stable(zone)).octets != fin_avant.octets; }));
  std::vector<Image> vues;  // line i of the terminal, from the top of its history
  for (;;) {
    const auto ligne = [&](int rangee) { return lignes(page, BORD + rangee * hauteur_ligne, hauteur_ligne); };
    // The first row of this page is a line seen already, or the next one.
    int premiere = static_cast<int>(vues.size());
    for (int i = 0; i < static_cast<int>(vues.size()); ++i)
      if (vues[i].octets == ligne(0).octets) premiere = i;
    for (int r = 0; r < RANGEES; ++r)
      if (premiere + r >= static_cast<int>(vues.size())) vues.push_back(ligne(r));
    if (page.octets == fin_avant.octets) break;
    outil({"xdotool", "click", "--repeat", "3", "--delay", "1", "5"});
    Image suivante;
    ASSERT_TRUE(attendre([&] {
      suivante = saisir_stable(zone);
      return suivante.octets != page.octets || suivante.octets == fin_avant.octets;
    }));
    page = std::move(suivante);
  }
  ASSERT_EQ(vues.size(), 301u);  // 300 lines and the cursor's

  outil({"xdotool", "click", "--repeat", "100", "--delay", "1", "4"});
  ASSERT_TRUE(attendre([&] { return saisir_stable(zone).octets != fin_avant.octets; }));
  std::string message;
  const Json fiche = capturer(zone, message);
  EXPECT_EQ(message, "");
  EXPECT_EQ(fiche["mode"], "defilement");
  EXPECT_EQ(fiche["ecran"].get<std::string>().rfind("Défilement · ", 0), 0u) << fiche["ecran"];
  // Its thumbnail: the top of the page at the thumbnail's full width, and so again once annotated.
  const auto vignette = [&] {
    auto r = moteur_->client().Get("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/vignette",
                                   {{JETON, config::jeton_local()}});
    EXPECT_TRUE(r && r->status == 200);
    return images::decoder(r ? r->body : std::string());
  };
  const Image petite = vignette();
  EXPECT_EQ(petite.largeur, std::min(zone.largeur, 360));
  EXPECT_EQ(petite.hauteur, petite.largeur * 3 / 4);

  Image attendue{zone.largeur, 0, 3, {}};
  empiler(attendue, lignes(fin_avant, 0, BORD));
  for (const Image& vue : vues) empiler(attendue, vue);
  empiler(attendue, lignes(fin_avant, zone.hauteur - BORD, BORD));
  const Image obtenue = image_de(fiche);
  ASSERT_EQ(obtenue.largeur, attendue.largeur);
  ASSERT_EQ(obtenue.hauteur, attendue.hauteur);
  EXPECT_TRUE(obtenue.octets == attendue.octets);

  Image annotee = obtenue;
  std::fill_n(annotee.octets.begin(), annotee.largeur * 3 * 20, std::uint8_t{200});
  post("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/annoter",
       Json{{"image", encoder_base64(images::encoder_png(annotee))}, {"annotations", nullptr}}, 200);
  const Image petite_annotee = vignette();
  EXPECT_EQ(petite_annotee.largeur, petite.largeur);
  EXPECT_EQ(petite_annotee.hauteur, petite.hauteur);
  EXPECT_NE(petite_annotee.octets, petite.octets) << "la vignette est celle de l'image annotée";
}

// A tall picture in a Qt scroll area between a fixed header and footer, on
// the way a table of identical rows.
class FenetreQt : public DefilementX11 {
 protected:
  static constexpr int LARGEUR = 400;
  static constexpr int VUE = 300;
  static constexpr int ENTETE = 40;
  static constexpr int PIED = 30;

  void SetUp() override { SetUp({}); }

  // `cran`: how far one notch of the wheel scrolls the window, its own default when empty.
  void SetUp(const std::string& cran) {
    DefilementX11::SetUp();
    page_ = test::mire(LARGEUR, 2000);
    for (int y = 600; y < 1000; ++y)
      for (int x = 0; x < LARGEUR; ++x) {
        std::uint8_t* p = page_.octets.data() + (static_cast<std::size_t>(y) * LARGEUR + x) * 3;
        const bool trait = (y - 600) % 24 == 0 || (x % 50 < 30 && (y - 600) % 24 > 6 && (y - 600) % 24 < 16);
        p[0] = p[1] = p[2] = trait ? 60 : 245;
      }
    const auto bandeau = [](int hauteur, std::uint8_t teinte) {
      Image image = test::mire(LARGEUR + 100, hauteur);
      for (std::size_t i = 2; i < image.octets.size(); i += 3) image.octets[i] = teinte;
      return image;
    };
    entete_ = bandeau(ENTETE, 200);
    pied_ = bandeau(PIED, 90);
    const auto ecrire = [&](const Image& image, const char* nom) {
      const fs::path chemin = dossier_.chemin() / nom;
      std::ofstream(chemin, std::ios::binary) << images::encoder_png(image);
      return chemin.string();
    };
    std::vector<std::string> fenetre{QUILLAX_FENETRE_DEFILANTE, ecrire(entete_, "entete.png"),
                                     ecrire(page_, "page.png"), ecrire(pied_, "pied.png"), std::to_string(VUE)};
    if (!cran.empty()) fenetre.push_back(cran);
    xvfb_.lancer(fenetre);
    const std::string id = outil({"xdotool", "search", "--sync", "--name", "quillax-defilement-qt"});
    zone_ = zone_xwininfo(std::to_string(std::stol(id)));
    ASSERT_EQ(zone_.hauteur, ENTETE + VUE + PIED);
    // Shown once the page's first row is on the screen under the header.
    ASSERT_TRUE(
        attendre([&] { return gauche(saisir_stable(zone_), ENTETE, 1).octets == gauche(page_, 0, 1).octets; }));
  }

  // Header once, the page's first `lignes` rows, footer once, no scroll bar.
  Image attendue(int lignes) const {
    Image image{LARGEUR, 0, 3, {}};
    empiler(image, gauche(entete_, 0, ENTETE));
    empiler(image, gauche(page_, 0, lignes));
    empiler(image, gauche(pied_, 0, PIED));
    return image;
  }

  test::DossierTemporaire dossier_;
  Image page_;
  Image entete_;
  Image pied_;
  capture::Zone zone_;
};

TEST_F(FenetreQt, PageEntiereAuPixelPres) {
  std::string message;
  const Json fiche = capturer(zone_, message);
  EXPECT_EQ(message, "");
  const Image obtenue = image_de(fiche);
  const Image voulue = attendue(page_.hauteur);
  ASSERT_EQ(obtenue.largeur, voulue.largeur);
  ASSERT_EQ(obtenue.hauteur, voulue.hauteur);
  EXPECT_TRUE(obtenue.octets == voulue.octets);
}

// The user scrolls, here the test with the wheel, notch by notch and once back up, while the
// session grabs in manual mode: the same exact page. A notch scrolls less than one row of
// the page's table of identical rows, as the smallest offset that fits is taken.
class FenetreQtManuelle : public FenetreQt {
 protected:
  static constexpr int CRAN = 20;
  void SetUp() override { FenetreQt::SetUp(std::to_string(CRAN)); }
};

TEST_F(FenetreQtManuelle, PageEntiereAuPixelPres) {
  Json avancement = post("/api/defilement",
                         Json{{"gauche", zone_.gauche}, {"haut", zone_.haut}, {"largeur", zone_.largeur},
                              {"hauteur", zone_.hauteur}, {"mode", "manuel"}},
                         201);
  const std::string session = avancement["session"];
  EXPECT_EQ(avancement["hauteur"], zone_.hauteur);
  // Nothing moved: the step says so without a grab placed.
  avancement = post("/api/defilement/etape", Json{{"session", session}, {"mode", "manuel"}}, 200);
  EXPECT_EQ(avancement["hauteur"], zone_.hauteur);
  EXPECT_FALSE(avancement["fin"].get<bool>());

  outil({"xdotool", "mousemove", std::to_string(zone_.gauche + LARGEUR / 2),
         std::to_string(zone_.haut + ENTETE + VUE / 2)});
  const int voulue = ENTETE + page_.hauteur + PIED;
  int crans = 0;
  while (avancement["hauteur"].get<int>() < voulue && ++crans < 200) {
    // Once on the way, back up two notches and down again.
    if (crans == 40) {
      outil({"xdotool", "click", "--repeat", "2", "--delay", "50", "4"});
      avancement = post("/api/defilement/etape", Json{{"session", session}, {"mode", "manuel"}}, 200);
      EXPECT_EQ(avancement["hauteur"], ENTETE + VUE + 39 * CRAN + PIED);
    }
    outil({"xdotool", "click", "5"});
    avancement = post("/api/defilement/etape", Json{{"session", session}, {"mode", "manuel"}}, 200);
    ASSERT_FALSE(avancement["fin"].get<bool>()) << avancement["message"];
  }
  EXPECT_EQ(avancement["hauteur"], voulue);
  const Json fin = post("/api/defilement/terminer", Json{{"session", session}}, 201);
  EXPECT_EQ(fin["message"], "");
  const Image obtenue = image_de(fin["capture"]);
  const Image attendue_page = attendue(page_.hauteur);
  ASSERT_EQ(obtenue.largeur, attendue_page.largeur);
  ASSERT_EQ(obtenue.hauteur, attendue_page.hauteur);
  EXPECT_TRUE(obtenue.octets == attendue_page.octets);
  post("/api/defilement/etape", Json{{"session", session}, {"mode", "sans"}}, 400);
}

// At the height limit the capture ends with a sentence and keeps the page
// gathered so far, within the limit.
TEST_F(FenetreQt, LimiteDeHauteur) {
  auto r = moteur_->client().Put("/api/reglages", {{JETON, config::jeton_local()}},
                                 Json{{"hauteur_defilement", "1000"}}.dump(), "application/json");
  ASSERT_TRUE(r && r->status == 200);
  EXPECT_EQ(Json::parse(r->body)["hauteur_defilement"], "2000");  // brought into its domain
  r = moteur_->client().Put("/api/reglages", {{JETON, config::jeton_local()}},
                            Json{{"hauteur_defilement", "2000"}}.dump(), "application/json");
  ASSERT_TRUE(r && r->status == 200);
  std::string message;
  const Json fiche = capturer(zone_, message);
  EXPECT_EQ(message.rfind("Hauteur maximale atteinte (2000 pixels)", 0), 0u) << message;
  const Image obtenue = image_de(fiche);
  ASSERT_LE(obtenue.hauteur, 2000);
  ASSERT_GT(obtenue.hauteur, 2000 - VUE);
  const Image voulue = attendue(obtenue.hauteur - ENTETE - PIED);
  EXPECT_TRUE(obtenue.octets == voulue.octets);
}

// Cancelling removes the session; a session left by a killed engine is gone
// at the next start; a session that no longer exists answers 404 with a sentence.
TEST_F(DefilementX11, AnnulationEtMoteurTueNeLaissentRien) {
  const Json zone{{"gauche", 10}, {"haut", 10}, {"largeur", 300}, {"hauteur", 200}};
  const std::string annulee = post("/api/defilement", zone, 201)["session"];
  EXPECT_TRUE(fs::exists(config::resoudre("defilement") / annulee / "prise_0.rgb"));
  // The bar's thumbnail: the latest grab, at the width asked.
  auto apercu = moteur_->client().Post("/api/defilement/apercu", {{JETON, config::jeton_local()}},
                                       Json{{"session", annulee}, {"largeur", 100}}.dump(), "application/json");
  ASSERT_TRUE(apercu && apercu->status == 200);
  const Image vignette = images::decoder(apercu->body);
  EXPECT_EQ(vignette.largeur, 100);
  EXPECT_NEAR(vignette.hauteur, 200 * 100 / 300, 1);
  EXPECT_EQ(post("/api/defilement/annuler", Json{{"session", annulee}}, 200)["ok"], true);
  EXPECT_FALSE(fs::exists(config::resoudre("defilement") / annulee));
  EXPECT_EQ(post("/api/defilement/annuler", Json{{"session", annulee}}, 200)["ok"], false);
  const Json absente = post("/api/defilement/etape", Json{{"session", annulee}}, 404);
  EXPECT_EQ(absente["erreur"], "Session de défilement introuvable (terminée ou annulée). Recommencez la capture.");
  // An identifier that is not one of ours never names a path.
  post("/api/defilement/etape", Json{{"session", "../../captures"}}, 404);

  const std::string orpheline = post("/api/defilement", zone, 201)["session"];
  ASSERT_EQ(::kill(moteur_->pid(), SIGKILL), 0);
  ASSERT_TRUE(moteur_->attendre_fin(std::chrono::seconds(10)));
  EXPECT_TRUE(fs::exists(config::resoudre("defilement") / orpheline));
  moteur_.emplace();
  ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
  EXPECT_FALSE(fs::exists(config::resoudre("defilement")));
  post("/api/defilement/terminer", Json{{"session", orpheline}}, 404);
}

}  // namespace
}  // namespace quillax
