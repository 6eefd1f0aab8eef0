// GNOME asks once whether programs may take screenshots, then keeps the
// answer. The question is answered here as a user would, with the keyboard
// (a virtual one, through Mutter): Escape refuses, Tab then Return allows.
#include <filesystem>
#include <future>
#include <thread>

#include "base/fichiers.hpp"
#include "plateformes/wayland/capture_portail.hpp"
#include "services/executer.hpp"
#include "wayland/bureau_reel.hpp"

namespace quillax {
namespace {

using namespace std::chrono_literals;
using test::BureauReel;

constexpr const char* ECHAP = "ff1b";
constexpr const char* TABULATION = "ff09";
constexpr const char* ENTREE = "ff0d";

class QuestionGnome : public BureauReel {
 protected:
  void SetUp() override {
    BureauReel::SetUp();
    if (IsSkipped()) return;
    session->fixer_permission_capture(std::nullopt);
    demarrer();
  }

  // A capture while the dialog is answered with these keys; its status and body.
  std::pair<int, Json> capturer_en_repondant(const std::vector<std::string>& touches) {
    auto capture = std::async(std::launch::async, [this] {
      auto r = capturer(1);
      return r ? std::pair<int, Json>{r->status, Json::parse(r->body)} : std::pair<int, Json>{0, Json()};
    });
    std::vector<std::string> commande{session->installer(QUILLAX_CLAVIER_DISTANT).string()};
    commande.insert(commande.end(), touches.begin(), touches.end());
    session->executer(commande);
    return capture.get();
  }
};

TEST_F(QuestionGnome, AccordeeLaCaptureSuitEtLeBureauLaRetient) {
  const auto [statut, corps] = capturer_en_repondant({TABULATION, ENTREE});
  ASSERT_EQ(statut, 201) << corps << moteur_->sortie();
  EXPECT_EQ(corps["largeur"], test::LARGEUR_BUREAU);
  EXPECT_EQ(session->permission_capture(), "yes");
  EXPECT_EQ(appels_grim(), "");
  // Asked no more.
  auto r = capturer(1);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 201);
}

// A refusal ends the capture with where to allow it again; the next captures
// meet the stored refusal at once, until the settings have it forgotten.
TEST_F(QuestionGnome, RefuseeJusquACeQueLeRefusSoitOublie) {
  const Json refus{{"erreur", capture::MESSAGE_REFUS_BUREAU}, {"autorisation", false}};
  const auto [statut, corps] = capturer_en_repondant({ECHAP});
  EXPECT_EQ(statut, 403) << moteur_->sortie();
  EXPECT_EQ(corps, refus);
  EXPECT_EQ(session->permission_capture(), "no");

  auto r = capturer(0);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 403);
  EXPECT_EQ(Json::parse(r->body), refus);
  EXPECT_EQ(appels_grim(), "");
  EXPECT_EQ(get_json("/api/captures")["captures"], Json::array());

  r = post("/api/autorisations/oublier-refus");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body), (Json{{"oublie", true}}));
  EXPECT_EQ(session->permission_capture(), std::nullopt);
  r = post("/api/autorisations/oublier-refus");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body), (Json{{"oublie", false}}));

  // The desktop asks again.
  const auto [statut_apres, corps_apres] = capturer_en_repondant({TABULATION, ENTREE});
  EXPECT_EQ(statut_apres, 201) << corps_apres;
}

// "Choisir dans le bureau…": GNOME's own screenshot dialog, driven through its accessibility
// tree, each step once the tree shows it ready (GNOME gives that dialog no keyboard focus
// while another program has it). Its default choice is the whole screen, stored as a display
// capture; "Cancel" there cancels.
class ChoixGnome : public BureauReel {
 protected:
  void SetUp() override {
    BureauReel::SetUp();
    if (IsSkipped()) return;
    session->fixer_permission_capture("yes");
    demarrer();
    // Out of the overview, where headless GNOME may start: there the dialog never gets the
    // focus its preview waits for.
    session->executer({"gdbus", "call", "--session", "-d", "org.gnome.Shell", "-o", "/org/gnome/Shell", "-m",
                       "org.freedesktop.DBus.Properties.Set", "org.gnome.Shell", "OverviewActive", "<false>"});
  }

  std::pair<int, Json> choisir_en_pilotant(const std::vector<std::string>& etapes) {
    auto capture = std::async(std::launch::async, [this] {
      auto r = post("/api/captures", Json{{"mode", "fenetre"}, {"bureau", true}});
      return r ? std::pair<int, Json>{r->status, Json::parse(r->body)} : std::pair<int, Json>{0, Json()};
    });
    std::vector<std::string> commande{"/usr/bin/python3", session->installer(QUILLAX_PILOTE_ACCESSIBLE).string(),
                                      "xdg-desktop-portal-gnome"};
    commande.insert(commande.end(), etapes.begin(), etapes.end());
    session->executer(commande);
    return capture.get();
  }
};

TEST_F(ChoixGnome, LEcranEntierChoisiDevientUneCaptureDEcran) {
  // "Take Screenshot", then "Share" on the preview that follows, which comes with the focus
  // on its "Cancel".
  const auto [statut, corps] = choisir_en_pilotant({"presser=Take", "focus=Cancel", "presser=Share"});
  ASSERT_EQ(statut, 201) << corps << moteur_->sortie();
  EXPECT_EQ(corps["mode"], "plein");
  EXPECT_EQ(corps["ecran"], "Choisie dans le bureau");
  EXPECT_EQ(corps["largeur"], test::LARGEUR_BUREAU);
  EXPECT_EQ(corps["hauteur"], test::HAUTEUR_BUREAU);
}

TEST_F(ChoixGnome, AnnulerDansLeBureau) {
  const auto [statut, corps] = choisir_en_pilotant({"presser=Cancel"});
  EXPECT_EQ(statut, 409) << moteur_->sortie();
  EXPECT_EQ(corps, (Json{{"erreur", capture::MESSAGE_CHOIX_ANNULE}}));
  EXPECT_EQ(get_json("/api/captures")["captures"], Json::array());
}

// The size a PNG's header gives.
std::pair<int, int> taille_png(const std::string& octets) {
  if (octets.size() < 24 || octets.compare(1, 3, "PNG") != 0) return {0, 0};
  const auto mot = [&](std::size_t i) {
    int n = 0;
    for (std::size_t k = i; k < i + 4; ++k) n = n * 256 + static_cast<unsigned char>(octets[k]);
    return n;
  };
  return {mot(16), mot(20)};
}

// Without a keyboard in the seat, headless GNOME serves wl-copy no clipboard: the failure
// keeps its message and says the application may copy through its own window. With one (a
// virtual keyboard, as a user's desktop has), out of the overview and no window in front,
// wl-copy's own surface gets the focus and the picture reaches the clipboard.
TEST_F(BureauReel, GnomePressePapiersDeWlCopy) {
  session->fixer_permission_capture("yes");
  demarrer();
  auto r = capturer(1);
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  const std::string copie = "/api/captures/" + std::to_string(Json::parse(r->body)["id"].get<int>()) + "/presse-papiers";
  r = post(copie);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  const Json corps = Json::parse(r->body);
  EXPECT_EQ(corps["presse_papiers_indisponible"], true) << corps;
  EXPECT_TRUE(corps["erreur"].get<std::string>().starts_with("wl-copy a échoué: ")) << corps;

  const std::filesystem::path pret = session->dossier() / "clavier-pret";
  const std::filesystem::path lue = session->dossier() / "presse-papiers.png";
  const std::string distant = session->installer(QUILLAX_BUREAU_DISTANT).string();
  auto clavier = std::async(std::launch::async, [&] {
    return session->executer({"/usr/bin/python3", distant, "clavier", "sans-apercu", "pret=" + pret.string(),
                              "presse-papiers=" + lue.string()});
  });
  const auto echeance = std::chrono::steady_clock::now() + 15s;
  while (!std::filesystem::exists(pret) && std::chrono::steady_clock::now() < echeance) std::this_thread::sleep_for(20ms);
  ASSERT_TRUE(std::filesystem::exists(pret)) << "le clavier virtuel n'est pas venu";
  r = post(copie);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  clavier.get();
  EXPECT_EQ(taille_png(lire_fichier(lue, "presse-papiers illisible: ")),
            std::make_pair(test::LARGEUR_BUREAU, test::HAUTEUR_BUREAU));
}

}  // namespace
}  // namespace quillax
