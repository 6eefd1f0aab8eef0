// The engine on a real desktop, headless: GNOME Shell or KWin (QUILLAX_BUREAU)
// with the real desktop portal and its backends. One desktop serves the whole
// program; each test sets the portal's permission it needs.
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

#include "base/json.hpp"
#include "capture/core.hpp"
#include "config.hpp"
#include "services/images.hpp"
#include "support/moteur.hpp"
#include "wayland/session_bureau.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

constexpr int LARGEUR = 1280;
constexpr int HAUTEUR = 720;

test::SessionBureau* session = nullptr;
std::string raison;

class EnvironnementBureau : public testing::Environment {
 public:
  void SetUp() override {
    try {
      session_ = std::make_unique<test::SessionBureau>(QUILLAX_BUREAU, LARGEUR, HAUTEUR);
      session = session_.get();
    } catch (const std::exception& e) {
      raison = e.what();
      // The line ctest knows a skipped run by.
      std::cout << "bureau indisponible: " << raison << std::endl;
    }
  }
  void TearDown() override {
    session = nullptr;
    session_.reset();
  }

 private:
  std::unique_ptr<test::SessionBureau> session_;
};

[[maybe_unused]] testing::Environment* const environnement =
    testing::AddGlobalTestEnvironment(new EnvironnementBureau);

class BureauReel : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!session) GTEST_SKIP() << raison;
    // grim as the engine would find it: it notes every call. It cannot
    // capture on these desktops; a call means the portal was not used.
    espions_ = isole_.maison() / "espions";
    fs::create_directory(espions_);
    std::ofstream(espions_ / "grim") << "#!/bin/sh\necho \"$@\" >> " << (espions_ / "appels").string()
                                     << "\nexec /usr/bin/grim \"$@\"\n";
    fs::permissions(espions_ / "grim", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                           fs::perms::others_read | fs::perms::others_exec);
    session->donner(isole_.maison());
  }

  void demarrer() {
    test::OptionsMoteur options;
    options.lanceur = session->lanceur();
    options.executable = session->installer(QUILLAX_BACKEND_EXE);
    options.environnement = session->environnement();
    options.environnement["PATH"] = espions_.string() + ":/usr/local/bin:/usr/bin:/bin";
    options.environnement["QUILLAX_DONNEES"] = isole_.donnees().string();
    moteur_.emplace(std::move(options));
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
  }

  httplib::Headers jeton() const { return {{"X-Quillax-Jeton", config::jeton_local()}}; }

  Json get_json(const std::string& chemin) {
    auto r = moteur_->client().Get(chemin, jeton());
    if (!r) throw std::runtime_error("pas de réponse: " + chemin);
    return Json::parse(r->body);
  }

  httplib::Result capturer(int ecran) {
    return moteur_->client().Post("/api/captures", jeton(), Json{{"mode", "plein"}, {"ecran", ecran}}.dump(),
                                  "application/json");
  }

  std::string appels_grim() const {
    std::ifstream flux(espions_ / "appels");
    return std::string(std::istreambuf_iterator<char>(flux), {});
  }

  test::EnvironnementIsole isole_;
  fs::path espions_;
  std::optional<test::Moteur> moteur_;
};

// The virtual monitor as the compositor describes it.
TEST_F(BureauReel, EcranDuBureau) {
  demarrer();
  const Json ecrans = get_json("/api/ecrans")["ecrans"];
  ASSERT_EQ(ecrans.size(), 2u) << ecrans;
  EXPECT_EQ(ecrans[1]["largeur"], LARGEUR);
  EXPECT_EQ(ecrans[1]["hauteur"], HAUTEUR);
  EXPECT_EQ(ecrans[1]["principal"], true);
}

// With the permission given, the display comes through the desktop's own
// portal, at the monitor's size; nothing else runs and no file is left behind.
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
    EXPECT_EQ(fiche["largeur"], LARGEUR);
    EXPECT_EQ(fiche["hauteur"], HAUTEUR);
    const Image photo = images::charger(isole_.donnees() / fiche["fichier"].get<std::string>());
    EXPECT_EQ(photo.largeur, LARGEUR);
    EXPECT_EQ(photo.hauteur, HAUTEUR);
  }
  EXPECT_EQ(appels_grim(), "");
  // The portal's copies (GNOME's in the home, KDE's in its pictures) are gone.
  for (const auto& entree : fs::recursive_directory_iterator(session->maison()))
    EXPECT_NE(entree.path().extension(), ".png") << entree.path();
}

}  // namespace
}  // namespace quillax
