// The engine in a real Wayland session: a headless sway with two outputs of
// different sizes, scales and colours, with or without a desktop portal.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>

#include "base/json.hpp"
#include "capture/core.hpp"
#include "capture/secours.hpp"
#include "config/jeton.hpp"
#include "services/images.hpp"
#include "support/moteur.hpp"
#include "wayland/bus_portail.hpp"
#include "wayland/session_sway.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// Packed as red, green, blue from the high byte down, the form that pixel returns.
constexpr std::uint32_t ROUGE = 0xff0000;
constexpr std::uint32_t VERT = 0x00ff00;

// HEADLESS-2 at scale 2: 640 × 480 pixels make 320 × 240 logical units.
const std::vector<test::SortieSway> SORTIES{
    {"HEADLESS-1", 800, 600, 0, 0, 1, "#ff0000"},
    {"HEADLESS-2", 640, 480, 800, 0, 2, "#00ff00"},
};

// Steps by the image's own channel count, so a fourth channel is skipped over. The bytes 255, 0, 0
// give 0xff0000.
std::uint32_t pixel(const Image& image, int x, int y) {
  const std::uint8_t* p = image.octets.data() + (static_cast<std::size_t>(y) * image.largeur + x) * image.canaux;
  return static_cast<std::uint32_t>(p[0]) << 16 | static_cast<std::uint32_t>(p[1]) << 8 | p[2];
}

// Each channel within 2: grim scales an output of scale 1 up to the highest
// scale with filtering, which turns 255 into 254.
bool proche(std::uint32_t a, std::uint32_t b) {
  // Channels are compared one by one: 0xfe0000 is close to 0xff0000, whereas a difference taken on
  // the packed numbers would be 65536.
  for (int decalage : {0, 8, 16})
    if (std::abs(static_cast<int>((a >> decalage) & 0xff) - static_cast<int>((b >> decalage) & 0xff)) > 2)
      return false;
  return true;
}

// The colour at the four corners and the middle of an area of the image.
void verifier_couleur(const Image& image, int x, int y, int largeur, int hauteur, std::uint32_t couleur) {
  // The far corners are the last pixels inside the area: 640 columns from 1600 end at 2239. A crop
  // shifted by one column or row towards the other colour is therefore seen.
  const std::pair<int, int> points[] = {{x, y},
                                        {x + largeur - 1, y},
                                        {x, y + hauteur - 1},
                                        {x + largeur - 1, y + hauteur - 1},
                                        {x + largeur / 2, y + hauteur / 2}};
  for (const auto& [px, py] : points)
    EXPECT_TRUE(proche(pixel(image, px, py), couleur))
        << std::hex << pixel(image, px, py) << " au lieu de " << couleur << " en (" << std::dec << px << ", " << py << ")";
}

// SetUp prepares sway and the noting grim but not the engine: each test calls demarrer once its
// portal or tools are ready, because the engine receives both through its environment.
class RoutesWayland : public ::testing::Test {
 protected:
  void SetUp() override {
    try {
      sway_.emplace(SORTIES);
    } catch (const test::SwayIndisponible& e) {
      GTEST_SKIP() << e.what();
    }
    // grim as the engine finds it: it notes every call, then does its work.
    fs::create_directory(espions());
    // The real grim is called by its full path: this folder comes first in the engine's PATH, so a
    // bare name would find the script again. Thanks to exec, the engine sees grim's own output and
    // exit code.
    std::ofstream(espions() / "grim") << "#!/bin/sh\necho \"$@\" >> " << (espions() / "grim.appels").string()
                                      << "\nexec /usr/bin/grim \"$@\"\n";
    fs::permissions(espions() / "grim", fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec |
                                            fs::perms::group_read | fs::perms::others_read);
    // The script appends its log in this folder as the engine's user, so that user must be able to
    // create files there.
    sway_->donner(espions());
    sway_->donner(isole_.maison());
  }

  fs::path espions() const { return sway_->dossier() / "espions"; }

  std::string appels_grim() const {
    // Until the first call the log does not exist; reading it then gives an empty string, which is
    // what the tests compare with when grim must not have run.
    std::ifstream flux(espions() / "grim.appels");
    return std::string(std::istreambuf_iterator<char>(flux), {});
  }

  // Starts the engine inside the sway session. A portal passed here must already be running, since
  // its address is copied into the environment, and it has to outlive the requests.
  void demarrer(const test::BusPortail* portail = nullptr, const std::optional<fs::path>& outils = std::nullopt) {
    test::OptionsMoteur options;
    options.lanceur = sway_->lanceur();
    options.executable = sway_->installer(QUILLAX_BACKEND_EXE);
    options.environnement = sway_->environnement();
    // The tools folder replaces the whole PATH instead of preceding it, so programs installed on
    // the machine cannot step in for the ones the test provides.
    options.environnement["PATH"] = outils ? outils->string() : espions().string() + ":/usr/local/bin:/usr/bin:/bin";
    options.environnement["QUILLAX_DONNEES"] = isole_.donnees().string();
    if (portail) options.environnement["DBUS_SESSION_BUS_ADDRESS"] = portail->adresse();
    moteur_.emplace(std::move(options));
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
  }

  httplib::Headers jeton() const { return {{"X-Quillax-Jeton", config::jeton_local()}}; }

  Json get_json(const std::string& chemin) {
    auto r = moteur_->client().Get(chemin, jeton());
    if (!r) throw std::runtime_error("pas de réponse: " + chemin);
    return Json::parse(r->body);
  }

  // Returns the raw result, for tests that expect a refusal or an error. Screen 0 is the whole
  // desktop; outputs count from 1.
  httplib::Result capturer(int ecran) {
    return moteur_->client().Post("/api/captures", jeton(), Json{{"mode", "plein"}, {"ecran", ecran}}.dump(),
                                  "application/json");
  }

  // A successful capture's record.
  Json capture(int ecran) {
    auto r = capturer(ecran);
    if (!r) throw std::runtime_error("pas de réponse à la capture");
    EXPECT_EQ(r->status, 201) << r->body << moteur_->sortie();
    return Json::parse(r->body);
  }

  // The record's file name is relative to the engine's data folder.
  Image image(const Json& fiche) { return images::charger(isole_.donnees() / fiche["fichier"].get<std::string>()); }

  test::EnvironnementIsole isole_;
  std::optional<test::SessionSway> sway_;
  std::optional<test::Moteur> moteur_;
};

TEST_F(RoutesWayland, EcransDuCompositeur) {
  demarrer();
  Json attendus = Json::array();
  // Entry 0 spans both outputs in logical units: 800 + 640 / 2 = 1120 wide, and the taller of 600
  // and 240 high.
  attendus.push_back(Json{{"id", 0}, {"gauche", 0}, {"haut", 0}, {"largeur", 1120}, {"hauteur", 600},
                          {"principal", false}, {"nom", nullptr}});
  // The expected list is taken from sway's own answer, so the test holds whatever order sway gives
  // the outputs in; the first one listed is the principal one.
  const Json sorties = Json::parse(sway_->executer({"swaymsg", "-r", "-t", "get_outputs"}));
  for (std::size_t i = 0; i < sorties.size(); ++i) {
    const Json& rect = sorties[i]["rect"];
    attendus.push_back(Json{{"id", i + 1},
                            {"gauche", rect["x"]},
                            {"haut", rect["y"]},
                            {"largeur", rect["width"]},
                            {"hauteur", rect["height"]},
                            {"principal", i == 0},
                            {"nom", sorties[i]["name"]}});
  }
  ASSERT_EQ(sorties.size(), 2u);
  // Index 2 is the second output, because the whole desktop takes index 0. Its 640 pixels at scale
  // 2 make 320 units.
  EXPECT_EQ(attendus[2]["largeur"], 320);
  EXPECT_EQ(get_json("/api/ecrans"), (Json{{"ecrans", attendus}, {"souris", nullptr}, {"ecran_souris", 1}}));
  EXPECT_EQ(get_json("/api/fenetres"), (Json{{"fenetres", Json::array()}}));
}

// Without a portal, grim grabs the output asked for, or the whole desktop at the highest scale.
TEST_F(RoutesWayland, CapturesSansPortail) {
  demarrer();
  struct Cas {
    int ecran;
    int largeur, hauteur;
    double echelle;
    std::string source;
  };
  // Sizes are in pixels while the labels use logical units, hence 640 × 480 beside "320x240". The
  // desktop of 1120 × 600 units is grabbed at scale 2, which gives 2240 × 1200.
  const Cas cas[] = {
      {1, 800, 600, 1.0, "Écran 1 (800x600)"},
      {2, 640, 480, 2.0, "Écran 2 (320x240)"},
      {0, 2240, 1200, 2.0, "Bureau complet"},
  };
  for (const Cas& c : cas) {
    SCOPED_TRACE(c.source);
    const Json fiche = capture(c.ecran);
    EXPECT_EQ(fiche["largeur"], c.largeur);
    EXPECT_EQ(fiche["hauteur"], c.hauteur);
    EXPECT_EQ(fiche["echelle"], c.echelle);
    EXPECT_EQ(fiche["ecran"], c.source);
    const Image photo = image(fiche);
    ASSERT_EQ(photo.largeur, c.largeur);
    if (c.ecran == 0) {
      // At scale 2 the first output fills 1600 × 1200 and the second starts at 800 × 2 = 1600.
      // Below row 480 on the right there is no output, so nothing is checked there.
      verifier_couleur(photo, 0, 0, 1600, 1200, ROUGE);
      verifier_couleur(photo, 1600, 0, 640, 480, VERT);
    } else {
      verifier_couleur(photo, 0, 0, c.largeur, c.hauteur, c.ecran == 1 ? ROUGE : VERT);
    }
  }
  EXPECT_NE(appels_grim().find("-o HEADLESS-1"), std::string::npos) << appels_grim();
  EXPECT_NE(appels_grim().find("-o HEADLESS-2"), std::string::npos) << appels_grim();
}

// The portal's picture of the whole desktop, cropped to the output; no
// outside program runs, and the portal's file for us is gone.
TEST_F(RoutesWayland, CaptureParLePortail) {
  const fs::path image_portail = sway_->dossier() / "portail.png";
  const test::BusPortail portail("succes", image_portail, &*sway_);
  demarrer(&portail);

  // The portal's picture is the whole desktop, 2240 × 1200; the second output is the part from
  // column 1600, 640 × 480.
  const Json deuxieme = capture(2);
  EXPECT_EQ(deuxieme["largeur"], 640);
  EXPECT_EQ(deuxieme["hauteur"], 480);
  EXPECT_EQ(deuxieme["echelle"], 2.0);
  verifier_couleur(image(deuxieme), 0, 0, 640, 480, VERT);
  EXPECT_FALSE(fs::exists(image_portail));

  const Json bureau = capture(0);
  EXPECT_EQ(bureau["largeur"], 2240);
  const Image photo = image(bureau);
  verifier_couleur(photo, 0, 0, 1600, 1200, ROUGE);
  verifier_couleur(photo, 1600, 0, 640, 480, VERT);

  EXPECT_EQ(appels_grim(), "");
  EXPECT_NE(portail.journal().find("'interactive': <false>"), std::string::npos) << portail.journal();
}

// A refusal in the portal's dialog ends the capture: nothing captures behind
// the user's back, nothing is stored.
TEST_F(RoutesWayland, RefusDansLePortail) {
  const test::BusPortail portail("refus", "", &*sway_);
  demarrer(&portail);
  // Both a single output and the whole desktop are tried, as a fallback to grim could exist for
  // either.
  for (int ecran : {1, 0}) {
    auto r = capturer(ecran);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403);
    EXPECT_EQ(Json::parse(r->body),
              (Json{{"erreur", capture::MESSAGE_AUTORISATION_DEFAUT}, {"autorisation", false}}));
  }
  EXPECT_EQ(appels_grim(), "");
  EXPECT_EQ(get_json("/api/captures")["captures"], Json::array());
}

// Any other failure of the portal hands over to grim on the output.
TEST_F(RoutesWayland, PortailEnEchec) {
  const test::BusPortail portail("echec", "", &*sway_);
  demarrer(&portail);
  const Json fiche = capture(1);
  EXPECT_EQ(fiche["largeur"], 800);
  verifier_couleur(image(fiche), 0, 0, 800, 600, ROUGE);
  EXPECT_NE(appels_grim().find("-o HEADLESS-1"), std::string::npos) << appels_grim();
}

// A file the portal names but did not write for this request is the user's: it stays.
TEST_F(RoutesWayland, FichierAnterieurDuPortailGarde) {
  const fs::path ancien = sway_->dossier() / "ancien.png";
  sway_->executer({"grim", ancien.string()});
  // The file's date is moved back an hour, so it is clearly older than the request that will name
  // it.
  fs::last_write_time(ancien, fs::last_write_time(ancien) - std::chrono::hours(1));
  const test::BusPortail portail("ancien", ancien, &*sway_);
  demarrer(&portail);
  const Json fiche = capture(1);
  // The old picture holds the desktop at scale 2, so the first output cropped from it is 1600
  // wide; grim's own grab of that output would be 800.
  EXPECT_EQ(fiche["largeur"], 1600);
  EXPECT_TRUE(fs::exists(ancien));
  EXPECT_EQ(appels_grim(), "");
}

// With neither the portal nor a tool that works, the message says what each tool did.
TEST_F(RoutesWayland, NiPortailNiOutil) {
  const test::BusPortail portail("echec", "", &*sway_);
  const fs::path outils = sway_->dossier() / "outils";
  fs::create_directory(outils);
  // The script needs nothing from PATH: its interpreter is given in full and exit is built into
  // the shell. It can therefore fail with code 3 even though PATH holds this one folder.
  std::ofstream(outils / "grim") << "#!/bin/sh\nexit 3\n";
  fs::permissions(outils / "grim", fs::perms::owner_all);
  // The script is executable by its owner alone, so the engine can run it only once it belongs to
  // the engine's user.
  sway_->donner(outils);
  demarrer(&portail, outils);
  auto r = capturer(2);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 409);
  EXPECT_EQ(Json::parse(r->body)["erreur"], std::string(capture::MESSAGE_AUCUN_OUTIL) + "grim: code 3");
}

TEST_F(RoutesWayland, PressePapiersParWlCopy) {
  demarrer();
  const Json fiche = capture(2);
  const std::string id = std::to_string(fiche["id"].get<int>());
  auto r = moteur_->client().Post("/api/captures/" + id + "/presse-papiers", jeton(), "", "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body), (Json{{"ok", true}}));

  // The PNG must be the one type on offer, with no text beside it.
  EXPECT_EQ(sway_->executer({"wl-paste", "--list-types"}), "image/png\n");
  std::ifstream flux(isole_.donnees() / fiche["fichier"].get<std::string>(), std::ios::binary);
  const std::string octets(std::istreambuf_iterator<char>(flux), {});
  // The clipboard must hold the stored file byte for byte, not a picture encoded again.
  EXPECT_TRUE(sway_->executer({"wl-paste", "--type", "image/png"}) == octets);
}

}  // namespace
}  // namespace quillax
