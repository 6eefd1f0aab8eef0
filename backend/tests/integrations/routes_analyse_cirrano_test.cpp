/*
 * Exercises the analysis and upload routes of a real engine process over HTTP, with a server
 * inside the test playing the remote service. The fixture starts an engine for each test and
 * imports one blank image; a test then points the settings at its local server, or at an address
 * that cannot work, and posts to the route. Assertions look at both ends: the JSON the engine
 * returns and the requests the local server recorded. A remote failure is expected as a normal 200
 * reply with an explanatory message, whereas a malformed request or Ollama address gives an error
 * status.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/base64.hpp"
#include "integrations/client_moteur.hpp"
#include "integrations/images_test_texte.hpp"
#include "integrations/serveur_local.hpp"
#include "services/analyse.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

constexpr const char* JETON = "jeton-cirrano-9f8e7d";

std::string lire(const std::filesystem::path& chemin) {
  std::ifstream flux(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  return contenu.str();
}

class RoutesIntegrations : public ::testing::Test {
 protected:
  // A fatal failure here makes GoogleTest skip the test body, so no test runs against an engine
  // that is not ready. The import has to follow the wait because it goes through the running
  // engine.
  void SetUp() override {
    ASSERT_TRUE(moteur_.attendre_pret()) << moteur_.sortie();
    fiche_ = client_.importer(test::png_blanc(64, 32));
  }

  std::string capture() const { return "/api/captures/" + std::to_string(fiche_["id"].get<std::int64_t>()); }
  std::string chemin(const char* route) const { return capture() + "/" + route; }

  // Uses EXPECT because ASSERT cannot be used in a function that returns a value. With no reply at
  // all it returns an empty Json instead of dereferencing the result, so the caller's comparison
  // fails rather than crashing. Cases that expect a status other than 200 must call client_.post
  // directly.
  Json appeler(const char* route, const std::string& corps = "") const {
    auto r = client_.post(chemin(route), corps);
    EXPECT_TRUE(r);
    if (!r) return Json();
    EXPECT_EQ(r->status, 200) << r->body;
    return Json::parse(r->body);
  }

  // The final image as the engine keeps it.
  std::string image_finale() const { return lire(isole_.donnees() / fiche_["fichier"].get<std::string>()); }

  // Order matters: members are built from top to bottom and destroyed in reverse. The isolated
  // environment and the bus variable are therefore set before the engine is constructed, and they
  // outlive it.
  test::EnvironnementIsole isole_;
  test::VariableTemporaire bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::Moteur moteur_;
  test::ClientMoteur client_{moteur_, isole_.donnees()};
  Json fiche_;
};

TEST_F(RoutesIntegrations, AnalyseEnvoieLImageEtLaQuestion) {
  test::ServeurLocal ollama([](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"response":" Un rectangle blanc. "})", "application/json");
  });
  // The trailing slash is deliberate: the path recorded below must still be "/api/generate",
  // without a doubled slash.
  client_.regler(Json{{"ollama_url", ollama.url() + "/"}, {"ollama_modele", "llava:7b"}});

  // Blanks are trimmed in both directions: "  De quelle couleur ?  " reaches the server as "De
  // quelle couleur ?", and " Un rectangle blanc. " comes back without its outer spaces.
  EXPECT_EQ(appeler("analyse", R"({"question":"  De quelle couleur ?  "})"),
            (Json{{"disponible", true}, {"reponse", "Un rectangle blanc."}, {"message", ""}}));
  EXPECT_EQ(appeler("analyse")["reponse"], "Un rectangle blanc.");

  const auto recues = ollama.recues();
  // Fatal, because the lines below index the first two requests.
  ASSERT_EQ(recues.size(), 2u);
  for (const auto& recue : recues) EXPECT_EQ(recue.chemin, "/api/generate");
  EXPECT_EQ(Json::parse(recues[0].corps), (Json{{"model", "llava:7b"},
                                                {"prompt", "De quelle couleur ?"},
                                                {"images", Json::array({encoder_base64(image_finale())})},
                                                {"stream", false}}));
  // The second call had no body, so the default question must have been sent in its place.
  EXPECT_EQ(Json::parse(recues[1].corps)["prompt"], analyse::QUESTION_DEFAUT);
  // The answer is not stored.
  auto lue = client_.get(capture());
  ASSERT_TRUE(lue);
  EXPECT_EQ(Json::parse(lue->body), fiche_);
}

TEST_F(RoutesIntegrations, AnalyseSansServeurOuAvecAdresseInutilisable) {
  // No server is started on this port, so the connection fails. The expected message repeats both
  // the address and the configured model.
  const std::string base = "http://127.0.0.1:" + std::to_string(test::port_libre());
  client_.regler(Json{{"ollama_url", base}, {"ollama_modele", "moondream"}});
  EXPECT_EQ(appeler("analyse"), (Json{{"disponible", false},
                                      {"reponse", ""},
                                      {"message", "Ollama injoignable sur " + base +
                                                      ". Installez-le depuis https://ollama.com/download puis: "
                                                      "ollama pull moondream"}}));

  // An unusable address is treated differently from an unreachable server: status 500 with an
  // "erreur" field. That is why appeler, which expects 200, is not used here.
  client_.regler(Json{{"ollama_url", "pas une adresse"}});
  auto r = client_.post(chemin("analyse"));
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_TRUE(Json::parse(r->body).contains("erreur"));
}

TEST_F(RoutesIntegrations, AnalyseCorpsQuiNEstPasUnObjet) {
  test::ServeurLocal ollama([](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"response":"ok"})", "application/json");
  });
  client_.regler(Json{{"ollama_url", ollama.url()}});
  // An array with content is refused, while the empty array below counts as a request without a
  // question. The single recorded request shows that the refused one never reached the server.
  auto r = client_.post(chemin("analyse"), "[1]");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(appeler("analyse", "[]")["reponse"], "ok");
  EXPECT_EQ(ollama.recues().size(), 1u);
}

TEST_F(RoutesIntegrations, CirranoNonConfigure) {
  EXPECT_EQ(appeler("cirrano"), (Json{{"disponible", false},
                                      {"lien", ""},
                                      {"message", "Cirrano n'est pas configuré. Renseignez l'URL et le jeton dans "
                                                  "Réglages > Cirrano."}}));
}

TEST_F(RoutesIntegrations, CirranoTeleverseLImageFinale) {
  test::ServeurLocal cirrano([](const httplib::Request&, httplib::Response& r) {
    r.set_content(R"({"url":"https://cirrano.test/f/abc"})", "application/json");
  });
  // With an empty route the upload must go to "/api/fichiers", as checked below.
  client_.regler(Json{{"cirrano_url", cirrano.url() + "/"}, {"cirrano_route", ""}, {"cirrano_jeton", JETON}});
  EXPECT_EQ(appeler("cirrano"), (Json{{"disponible", true}, {"lien", "https://cirrano.test/f/abc"}, {"message", ""}}));

  const auto recues = cirrano.recues();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].chemin, "/api/fichiers");
  EXPECT_EQ(recues[0].en_tete("Authorization"), std::string("Bearer ") + JETON);
  ASSERT_EQ(recues[0].fichiers.size(), 1u);
  const auto& partie = recues[0].fichiers.begin()->second;
  EXPECT_EQ(partie.name, "fichier");
  // The file name carries only the first eight characters of the capture's uuid.
  EXPECT_EQ(partie.filename, "quillax_" + fiche_["uuid"].get<std::string>().substr(0, 8) + ".png");
  EXPECT_EQ(partie.content_type, "image/png");
  EXPECT_EQ(partie.content, image_finale());
}

// Goes through three failures in turn: a refusal by the service, no connection and an invalid
// address. Each message is compared whole, so a token added to it would fail the test; the
// engine's output is searched once at the end, to cover all three.
TEST_F(RoutesIntegrations, CirranoLeJetonNeParaitNullePart) {
  test::ServeurLocal cirrano([](const httplib::Request&, httplib::Response& r) {
    r.status = 401;
    r.set_content(R"({"erreur":"jeton refusé"})", "application/json");
  });
  client_.regler(Json{{"cirrano_url", cirrano.url()}, {"cirrano_jeton", JETON}});
  EXPECT_EQ(appeler("cirrano")["message"], R"(Cirrano a répondu 401: {"erreur":"jeton refusé"})");
  // Only the address is sent: the test relies on the token set earlier staying in place, so that
  // an upload is still attempted.
  client_.regler(Json{{"cirrano_url", "http://127.0.0.1:" + std::to_string(test::port_libre())}});
  EXPECT_EQ(appeler("cirrano")["message"], "Téléversement impossible: connexion impossible");
  client_.regler(Json{{"cirrano_url", "pas une adresse"}});
  EXPECT_EQ(appeler("cirrano")["message"], "Téléversement impossible: adresse invalide");
  EXPECT_EQ(moteur_.sortie().find(JETON), std::string::npos) << moteur_.sortie();
}

TEST_F(RoutesIntegrations, CaptureIntrouvable) {
  for (const char* route : {"analyse", "cirrano"}) {
    auto r = client_.post(std::string("/api/captures/999/") + route);
    ASSERT_TRUE(r) << route;
    EXPECT_EQ(r->status, 404) << route;
    // Position 0 means the message must begin with this sentence; more text may follow it.
    EXPECT_EQ(Json::parse(r->body)["erreur"].get<std::string>().find("Capture introuvable."), 0u) << r->body;
  }
}

}  // namespace
}  // namespace quillax
