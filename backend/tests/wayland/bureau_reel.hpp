#pragma once

// The engine on a real desktop, headless: GNOME Shell or KWin (QUILLAX_BUREAU)
// at a scale (QUILLAX_ECHELLE) with the real desktop portal and its backends. One desktop serves the whole
// program; each test sets the portal's permission it needs.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/json.hpp"
#include "support/moteur.hpp"
#include "wayland/session_bureau.hpp"

namespace quillax::test {

// The virtual monitor, in pixels, at the program's scale (QUILLAX_ECHELLE): GNOME offers
// scale 2 only to a monitor of at least twice 800 x 480 pixels.
inline constexpr int ECHELLE_BUREAU = QUILLAX_ECHELLE;
inline constexpr int LARGEUR_BUREAU = ECHELLE_BUREAU == 1 ? 1280 : 2560;
inline constexpr int HAUTEUR_BUREAU = ECHELLE_BUREAU == 1 ? 720 : 1440;
// Pixels per unit of the desktop's layout: KWin lays its monitors out in logical units,
// GNOME in pixels (its "physical" layout, unless fractional scaling is turned on), where a
// window of scale 2 covers twice its own size.
inline constexpr int PIXELS_PAR_UNITE = std::string_view(QUILLAX_BUREAU) == "gnome" ? 1 : ECHELLE_BUREAU;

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
