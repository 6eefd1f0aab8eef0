/*
 * Sends oversized numbers, endless prefixes, deep nesting and damaged PNGs to a running engine
 * over HTTP and checks the exact status of each answer. Every test starts its own engine and runs
 * its cases on it one after another, so an answer to a later case also shows that the engine
 * outlived the earlier ones. The last checks then read back what was stored.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/base64.hpp"
#include "config/jeton.hpp"
#include "services/images.hpp"
#include "support/bibliotheque.hpp"

namespace quillax {
namespace {

using test::chemin;
using test::json;
using test::MoteurAuthentifie;

// The raw body sent with the token, PUT for the settings and POST elsewhere.
httplib::Result envoyer(MoteurAuthentifie& moteur, const std::string& chemin, const std::string& corps) {
  httplib::Request requete;
  requete.method = chemin == "/api/reglages" ? "PUT" : "POST";
  requete.path = chemin;
  requete.body = corps;
  requete.set_header("Content-Type", "application/json");
  requete.set_header("X-Quillax-Jeton", config::jeton_local());
  auto client = moteur.moteur().client();
  // An engine silent for thirty seconds gives an empty result instead of blocking the test;
  // callers must test the result before reading its status.
  client.set_read_timeout(std::chrono::seconds(30));
  return client.send(requete);
}

// Inputs that once ended the engine: each is answered, and the engine serves on.
TEST(EntreesHostiles, NombresEtPrefixesTresLongs) {
  MoteurAuthentifie moteur;
  const Json fiche = moteur.importer(test::motif(8, 6));
  // Sent as a JSON string, not a JSON number, so the body parses normally and the length is met
  // only when the field is converted.
  const std::string chiffres(60'000, '9');
  const std::string png = encoder_base64(images::encoder_png(test::motif(8, 6)));
  struct Cas {
    const char* nom;
    std::string chemin;
    Json corps;
    int statut;
  };
  // The two prefix cases differ in their ending: with ";base64," and a real PNG the import
  // succeeds, without them it is a bad request.
  const Cas cas[] = {
      {"qualité", "/api/reglages", Json{{"qualite", chiffres}}, 200},
      {"limite", "/api/reglages", Json{{"limite_historique", "-" + chiffres}}, 200},
      {"recadrage", chemin(fiche, "/recadrer"), Json{{"x", chiffres}, {"y", 0}, {"largeur", 4}, {"hauteur", 4}}, 201},
      {"préfixe data", "/api/captures/importer",
       Json{{"image", "data:image/" + std::string(60'000, 'p') + ";base64," + png}}, 201},
      {"préfixe data inachevé", "/api/captures/importer",
       Json{{"image", "data:image/" + std::string(60'000, 'p')}}, 400},
  };
  for (const auto& c : cas) {
    auto r = envoyer(moteur, c.chemin, c.corps.dump());
    ASSERT_TRUE(r) << c.nom << ": plus de réponse";
    EXPECT_EQ(r->status, c.statut) << c.nom << " " << r->body;
  }
}

TEST(EntreesHostiles, CorpsImbriquesTresProfond) {
  MoteurAuthentifie moteur;
  const Json fiche = moteur.importer(test::motif(8, 6));
  // Brackets balance, so the text is well-formed JSON 100,000 levels deep and a refusal cannot
  // come from a syntax error.
  const std::string profond = std::string(100'000, '[') + std::string(100'000, ']');
  const std::string png = encoder_base64(images::encoder_png(test::motif(8, 6)));
  struct Cas {
    const char* nom;
    std::string chemin;
    // Kept as text, unlike the test above, so the test itself never builds or dumps the nested
    // value.
    std::string corps;
    int statut;
  };
  const Cas cas[] = {
      {"réglages", "/api/reglages", R"({"qualite":)" + profond + "}", 200},
      {"annotations", chemin(fiche, "/annoter"), R"({"image":")" + png + R"(","annotations":)" + profond + "}", 400},
      {"recadrage", chemin(fiche, "/recadrer"), R"({"x":)" + profond + "}", 400},
  };
  for (const auto& c : cas) {
    auto r = envoyer(moteur, c.chemin, c.corps);
    ASSERT_TRUE(r) << c.nom << ": plus de réponse";
    EXPECT_EQ(r->status, c.statut) << c.nom << " " << r->body;
  }
  // The refused annotation must leave the capture as it was imported.
  EXPECT_EQ(json(moteur.get(chemin(fiche)))["annote"], false);
}

// A damaged image is refused with the generic error, and nothing is stored.
TEST(EntreesHostiles, ImagesAbimeesRefuseesSansRienGarder) {
  MoteurAuthentifie moteur;
  const std::string png = images::encoder_png(test::motif(64, 48));
  const std::size_t idat = png.find("IDAT");
  ASSERT_NE(idat, std::string::npos);
  std::string crc_faux = png;
  // Flips one bit sixteen bytes into the chunk's data, after the four letters of its type. The
  // length stays right but the chunk's CRC no longer matches.
  crc_faux[idat + 20] = static_cast<char>(crc_faux[idat + 20] ^ 0x01);
  struct Cas {
    const char* nom;
    std::string octets;
  };
  const Cas cas[] = {
      {"tronquée à moitié", png.substr(0, png.size() / 2)},
      {"coupée dans ses dernières données", png.substr(0, png.size() - 20)},
      {"un octet changé", crc_faux},
  };
  for (const auto& c : cas) {
    auto json_ = moteur.post("/api/captures/importer", Json{{"image", encoder_base64(c.octets)}});
    auto formulaire = moteur.post_multipart("/api/captures/importer", {{"fichier", c.octets, "a.png", "image/png"}});
    // Both ways in, base64 in JSON and a multipart file, must refuse the same bytes alike.
    for (const auto* r : {&json_, &formulaire}) {
      ASSERT_TRUE(*r) << c.nom;
      EXPECT_EQ((*r)->status, 500) << c.nom << " " << (*r)->body;
    }
  }
  EXPECT_TRUE(json(moteur.get("/api/captures"))["captures"].empty());
  for (const char* dossier : {"captures", "vignettes"}) {
    const auto chemin = moteur.isole().donnees() / dossier;
    // A folder never created counts as empty; existence is tested first because is_empty throws on
    // a missing path.
    EXPECT_TRUE(!std::filesystem::exists(chemin) || std::filesystem::is_empty(chemin)) << dossier;
  }
}

}  // namespace
}  // namespace quillax
