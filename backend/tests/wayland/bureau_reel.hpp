#pragma once

// The engine on a real desktop, headless: GNOME Shell or KWin (QUILLAX_BUREAU)
// with the real desktop portal and its backends. One desktop serves the whole
// program; each test sets the portal's permission it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>

#include "base/json.hpp"
#include "support/moteur.hpp"
#include "wayland/session_bureau.hpp"

namespace quillax::test {

inline constexpr int LARGEUR_BUREAU = 1280;
inline constexpr int HAUTEUR_BUREAU = 720;

// The program's desktop, or nullptr with the reason.
SessionBureau* bureauCourant();
const std::string& raisonSansBureau();

class BureauReel : public ::testing::Test {
 protected:
  void SetUp() override;
  void demarrer();
  httplib::Headers jeton() const;
  Json get_json(const std::string& chemin);
  httplib::Result post(const std::string& chemin, const Json& corps = Json::object());
  httplib::Result capturer(int ecran);
  std::string appels_grim() const;

  SessionBureau* session = nullptr;
  EnvironnementIsole isole_;
  std::filesystem::path espions_;
  std::optional<Moteur> moteur_;
};

}  // namespace quillax::test
