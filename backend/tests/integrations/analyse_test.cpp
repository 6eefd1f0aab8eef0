/*
 * Checks the image analysis client against a local HTTP server standing in for the model server.
 * The fixture writes a small white PNG, and tests compare the three parts of the result:
 * disponible, reponse and message. The local server also records what it receives, which lets
 * tests check the path and the JSON sent. A server that answers with an error or too late still
 * counts as available, while a refused or dropped connection does not. An unusable address, an
 * unreadable image or a success body that is not JSON throws instead.
 */
#include <gtest/gtest.h>

#include "base/base64.hpp"
#include "base/json.hpp"
#include "integrations/images_test_texte.hpp"
#include "integrations/serveur_local.hpp"
#include "services/analyse.hpp"
#include "services/http_client.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

class Analyse : public ::testing::Test {
 protected:
  void SetUp() override { test::ecrire_fichier(image_, octets_); }

  // The image library may write caches under $HOME: never the user's.
  test::EnvironnementIsole isole_;
  // Members are built in declaration order: this folder must precede image_, which takes its path
  // from it, and isole_ must precede octets_, whose PNG is encoded during construction.
  test::DossierTemporaire dossier_;
  const fs::path image_ = dossier_.chemin() / "capture.png";
  const std::string octets_ = test::png_blanc(20, 10);
};

// Announces JSON even for plain text bodies, so the error cases differ only by status and content.
void repondre(httplib::Response& r, int statut, const std::string& corps) {
  r.status = statut;
  r.set_content(corps, "application/json");
}

TEST_F(Analyse, RequeteDeQuatreMembres) {
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) {
    // In this raw string \n is a JSON escape: it becomes a line break once parsed, and has to be
    // trimmed with the leading spaces.
    repondre(r, 200, R"({"response":"  Une fenêtre de terminal.\n","done":true})");
  });
  const auto resultat = analyse::analyser(image_, serveur.url(), "llava:13b", "  Que montre-t-elle ?  ");
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.reponse, "Une fenêtre de terminal.");
  EXPECT_EQ(resultat.message, "");

  const auto recues = serveur.recues();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].chemin, "/api/generate");
  // The whole object is compared, so an extra member fails just as a missing one does. The image
  // travels as base64 of the file's exact bytes.
  const Json attendu{{"model", "llava:13b"},
                     {"prompt", "Que montre-t-elle ?"},
                     {"images", Json::array({encoder_base64(octets_)})},
                     {"stream", false}};
  EXPECT_EQ(Json::parse(recues[0].corps), attendu);
}

TEST_F(Analyse, ReponseTropVolumineuseRefusee) {
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) {
    // The wrapping JSON adds 15 bytes to a text that already has the maximum size, so the body is
    // just over the limit.
    r.set_content(R"({"response":")" + std::string(http_client::TAILLE_MAX_REPONSE, 'a') + R"("})", "application/json");
  });
  const auto resultat = analyse::analyser(image_, serveur.url(), "llava", "");
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.reponse, "");
  EXPECT_EQ(resultat.message, "Ollama a répondu: réponse trop volumineuse.");
}

TEST_F(Analyse, ValeursParDefautEtBarresFinales) {
  struct Cas {
    std::string suffixe;
    std::string modele;
    std::string question;
    std::string modele_envoye;
    std::string question_envoyee;
  };
  // The suffix is added to the server's address: even with "///" the request must arrive at
  // /api/generate. A question made only of blanks is replaced by the default one.
  const Cas cas[] = {
      {"/", "", "", "llava", std::string(analyse::QUESTION_DEFAUT)},
      {"///", "bakllava", " \t\n ", "bakllava", std::string(analyse::QUESTION_DEFAUT)},
      {"", "llava", "Quel texte ?", "llava", "Quel texte ?"},
  };
  for (const auto& c : cas) {
    // A new server for each case, so the single recorded request belongs to that case.
    test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); });
    analyse::analyser(image_, serveur.url() + c.suffixe, c.modele, c.question);
    const auto recues = serveur.recues();
    ASSERT_EQ(recues.size(), 1u) << c.suffixe;
    EXPECT_EQ(recues[0].chemin, "/api/generate") << c.suffixe;
    const Json corps = Json::parse(recues[0].corps);
    EXPECT_EQ(corps["model"], c.modele_envoye) << c.suffixe;
    EXPECT_EQ(corps["prompt"], c.question_envoyee) << c.suffixe;
  }
}

TEST_F(Analyse, CasDeReponse) {
  // 253 bytes in all: the first 200 keep the 150 x and 50 of the e, and the end marker must not
  // appear.
  const std::string long_corps = std::string(150, 'x') + std::string(100, 'e') + "FIN";
  // The cut counts characters, not bytes: é takes two bytes in UTF-8, so 200 characters are 400
  // bytes. Cutting at 200 bytes would keep only 100 of them.
  std::string long_accentue;
  for (int i = 0; i < 250; ++i) long_accentue += "é";
  struct Cas {
    int statut;
    std::string corps;
    analyse::Resultat attendu;
  };
  // A null or missing response, or a body that is not an object, gives an empty answer and no
  // error. 201 counts as success like 200, and 404 is turned into the command that installs the
  // model.
  const Cas cas[] = {
      {200, R"({"response":"Bonjour"})", {true, "Bonjour", ""}},
      {200, R"({"response":null})", {true, "", ""}},
      {200, R"({"done":true})", {true, "", ""}},
      {200, R"(["pas un objet"])", {true, "", ""}},
      {201, R"({"response":" créé "})", {true, "créé", ""}},
      {404, R"({"error":"model 'llava' not found"})", {true, "", "Modèle « llava » absent. Lancez: ollama pull llava"}},
      {400, "requête invalide", {true, "", "Ollama a répondu 400: requête invalide"}},
      {500, long_corps, {true, "", "Ollama a répondu 500: " + long_corps.substr(0, 200)}},
      {503, long_accentue, {true, "", "Ollama a répondu 503: " + long_accentue.substr(0, 2 * 200)}},
  };
  for (const auto& c : cas) {
    test::ServeurLocal serveur([&c](const httplib::Request&, httplib::Response& r) { repondre(r, c.statut, c.corps); });
    const auto resultat = analyse::analyser(image_, serveur.url(), "llava");
    EXPECT_EQ(resultat.disponible, c.attendu.disponible) << c.statut << " " << c.corps;
    EXPECT_EQ(resultat.reponse, c.attendu.reponse) << c.statut << " " << c.corps;
    EXPECT_EQ(resultat.message, c.attendu.message) << c.statut << " " << c.corps;
  }
}

TEST_F(Analyse, CorpsDeSuccesQuiNEstPasDuJson) {
  // No status is set, so httplib sends 200. A body that is not JSON is quoted in the message for
  // an error status, but here the parse error goes up to the caller.
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { r.set_content("bonjour", "text/plain"); });
  EXPECT_THROW(analyse::analyser(image_, serveur.url(), "llava"), Json::parse_error);
}

TEST_F(Analyse, ServeurInjoignable) {
  const std::string base = "http://127.0.0.1:" + std::to_string(test::port_libre());
  const auto resultat = analyse::analyser(image_, base + "/", "mistral");
  EXPECT_FALSE(resultat.disponible);
  EXPECT_EQ(resultat.reponse, "");
  // The address is shown without the trailing slash it was given with, and the command names the
  // requested model.
  EXPECT_EQ(resultat.message, "Ollama injoignable sur " + base +
                                  ". Installez-le depuis https://ollama.com/download puis: ollama pull mistral");
}

TEST_F(Analyse, ConnexionFermeeSansReponseCompteCommeInjoignable) {
  test::PriseMuette muette;
  const auto resultat = analyse::analyser(image_, muette.url(), "llava");
  EXPECT_FALSE(resultat.disponible);
  // Only the start is compared: rfind from position 0 can match nowhere else.
  EXPECT_EQ(resultat.message.rfind("Ollama injoignable sur " + muette.url() + ". ", 0), 0u) << resultat.message;
}

TEST_F(Analyse, AdresseVideVeutDireLaBoucleLocale) {
  // Nothing of the test listens on the model server's usual port.
  const auto resultat = analyse::analyser(image_, "", "");
  EXPECT_FALSE(resultat.disponible);
  EXPECT_EQ(resultat.message,
            "Ollama injoignable sur http://127.0.0.1:11434. Installez-le depuis https://ollama.com/download puis: "
            "ollama pull llava");
}

TEST_F(Analyse, DelaiDepasse) {
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); });
  serveur.retenir();
  const auto resultat = analyse::analyser(image_, serveur.url(), "llava", "", 300ms);
  // A timeout leaves the server marked as available, unlike a connection that fails.
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.reponse, "");
  EXPECT_EQ(resultat.message, "Analyse trop longue (délai dépassé).");
}

TEST_F(Analyse, AdresseInutilisableOuImageIllisible) {
  // An address without a scheme is refused, as is any scheme tried here other than http.
  EXPECT_THROW(analyse::analyser(image_, "127.0.0.1:11434", "llava"), std::invalid_argument);
  EXPECT_THROW(analyse::analyser(image_, "ftp://127.0.0.1", "llava"), std::invalid_argument);
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { repondre(r, 200, "{}"); });
  EXPECT_THROW(analyse::analyser(dossier_.chemin() / "absente.png", serveur.url(), "llava"), std::runtime_error);
  // The image is read before anything is sent, so a missing file costs no request.
  EXPECT_TRUE(serveur.recues().empty());
}

}  // namespace
}  // namespace quillax
