/*
 * Starts the engine with neither an X11 nor a Wayland display and checks the capture routes over
 * HTTP. The fixture clears the variables, starts the engine and waits until it is ready; each test
 * then compares status codes and exact bodies.
 */
#include <gtest/gtest.h>

#include "config/jeton.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

// The engine on a machine with no display at all.
class RoutesSansEcran : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(moteur_.attendre_pret()) << moteur_.sortie(); }

  httplib::Result get(const std::string& chemin) {
    return moteur_.client().Get(chemin, {{"X-Quillax-Jeton", config::jeton_local()}});
  }

  test::EnvironnementIsole isole_;
  test::VariableTemporaire display_{"DISPLAY", std::nullopt};
  test::VariableTemporaire wayland_{"WAYLAND_DISPLAY", std::nullopt};
  // Declared last, so it is built after the display variables are cleared and destroyed before
  // they are.
  test::Moteur moteur_;
};

TEST_F(RoutesSansEcran, ReponsesDesRoutes) {
  struct Cas {
    const char* methode;
    const char* chemin;
    int statut;
    const char* corps;
  };
  // The single fallback display has id 0 and is principal, so an unknown pointer gives
  // ecran_souris 0. Window 12 is not in the empty list, hence 404.
  const Cas cas[] = {
      {"GET", "/api/ecrans", 200,
       R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":0,"hauteur":0,"principal":true}],"souris":null,"ecran_souris":0})"},
      {"GET", "/api/fenetres", 200, R"({"fenetres":[]})"},
      {"GET", "/api/fenetres/12/apercu", 404, R"({"erreur":"Fenêtre introuvable (elle a peut-être été fermée)."})"},
      {"GET", "/api/autorisations", 200, R"({"ecran":true,"plateforme":"linux"})"},
      {"POST", "/api/autorisations/demander", 200, R"({"ecran":true})"},
  };
  const httplib::Headers jeton{{"X-Quillax-Jeton", config::jeton_local()}};
  for (const auto& c : cas) {
    auto client = moteur_.client();
    const bool post = std::string(c.methode) == "POST";
    auto r = post ? client.Post(c.chemin, jeton, "", "application/json") : client.Get(c.chemin, jeton);
    ASSERT_TRUE(r) << c.chemin;
    EXPECT_EQ(r->status, c.statut) << c.chemin;
    EXPECT_EQ(r->body, c.corps) << c.chemin;

    // The same request without the token must give 401, even where the window is unknown: the
    // token is checked before the lookup.
    auto sans_jeton = post ? client.Post(c.chemin, "", "application/json") : client.Get(c.chemin);
    ASSERT_TRUE(sans_jeton) << c.chemin;
    EXPECT_EQ(sans_jeton->status, 401) << c.chemin;
  }
}

// The number does not fit in 64 bits. It must count as an unknown window, and the engine must
// still answer afterwards.
TEST_F(RoutesSansEcran, IdentifiantTropLongIntrouvable) {
  auto r = get("/api/fenetres/99999999999999999999999/apercu");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  auto sante = moteur_.client().Get("/api/sante");
  ASSERT_TRUE(sante);
  EXPECT_EQ(sante->status, 200);
}

}  // namespace
}  // namespace quillax
