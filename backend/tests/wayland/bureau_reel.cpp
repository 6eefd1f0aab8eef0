// One real desktop for the whole test program, and the engine under it.
#include "wayland/bureau_reel.hpp"

#include <fstream>
#include <iostream>
#include <memory>

#include "config/jeton.hpp"

namespace quillax::test {

namespace {

namespace fs = std::filesystem;

// Borrowed from the environment below, which owns the session; set only once its constructor has
// succeeded, so null means every BureauReel test skips.
SessionBureau* session_programme = nullptr;
std::string raison;

class EnvironnementBureau : public testing::Environment {
 public:
  void SetUp() override {
    try {
      session_ = std::make_unique<SessionBureau>(QUILLAX_BUREAU, LARGEUR_BUREAU, HAUTEUR_BUREAU, ECHELLE_BUREAU);
      session_programme = session_.get();
    } catch (const std::exception& e) {
      // Kept rather than rethrown: each test's SetUp then skips with this text instead of the
      // program failing.
      raison = e.what();
      // The line ctest knows a skipped run by.
      std::cout << "bureau indisponible: " << raison << std::endl;
    }
  }
  void TearDown() override {
    // Cleared before the session is destroyed, so bureauCourant() can't hand out a dangling
    // pointer.
    session_programme = nullptr;
    session_.reset();
  }

 private:
  std::unique_ptr<SessionBureau> session_;
};

// Initialising this variable registers the environment before main runs; GoogleTest takes
// ownership and deletes it.
[[maybe_unused]] testing::Environment* const environnement =
    testing::AddGlobalTestEnvironment(new EnvironnementBureau);

}  // namespace

SessionBureau* bureauCourant() { return session_programme; }
const std::string& raisonSansBureau() { return raison; }

// GTEST_SKIP returns from this function only: a derived SetUp must check IsSkipped() before it
// uses `session`, still null then.
void BureauReel::SetUp() {
  session = bureauCourant();
  if (!session) GTEST_SKIP() << raison;
  // grim as the engine would find it: it notes every call. It cannot
  // capture on these desktops; a call means the portal was not used.
  espions_ = isole_.maison() / "espions";
  fs::create_directory(espions_);
  // The script runs the real grim by its absolute path; a lookup through PATH would find the
  // script again.
  std::ofstream(espions_ / "grim") << "#!/bin/sh\necho \"$@\" >> " << (espions_ / "appels").string()
                                   << "\nexec /usr/bin/grim \"$@\"\n";
  fs::permissions(espions_ / "grim", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                         fs::perms::others_read | fs::perms::others_exec);
  session->donner(isole_.maison());
}

void BureauReel::demarrer() {
  OptionsMoteur options;
  options.lanceur = session->lanceur();
  options.executable = session->installer(QUILLAX_BACKEND_EXE);
  options.environnement = session->environnement();
  // The spy's folder comes first, so a search for grim meets the script before /usr/bin/grim.
  options.environnement["PATH"] = espions_.string() + ":/usr/local/bin:/usr/bin:/bin";
  options.environnement["QUILLAX_DONNEES"] = isole_.donnees().string();
  moteur_.emplace(std::move(options));
  ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
}

httplib::Headers BureauReel::jeton() const { return {{"X-Quillax-Jeton", config::jeton_local()}}; }

// The status isn't looked at: an error reply's JSON is returned like any other.
Json BureauReel::get_json(const std::string& chemin) {
  auto r = moteur_->client().Get(chemin, jeton());
  if (!r) throw std::runtime_error("pas de réponse: " + chemin);
  return Json::parse(r->body);
}

// The result is empty when no reply came, so callers test it before reading the status.
httplib::Result BureauReel::post(const std::string& chemin, const Json& corps) {
  return moteur_->client().Post(chemin, jeton(), corps.dump(), "application/json");
}

httplib::Result BureauReel::capturer(int ecran) {
  return post("/api/captures", Json{{"mode", "plein"}, {"ecran", ecran}});
}

// With no call the file doesn't exist and the result is ""; a call without arguments still leaves
// "\n".
std::string BureauReel::appels_grim() const {
  std::ifstream flux(espions_ / "appels");
  return std::string(std::istreambuf_iterator<char>(flux), {});
}

}  // namespace quillax::test
