/*
 * Checks recognition on demand: a capture is imported into a real engine, POST /ocr is called on
 * it, and both the reply and what the capture then stores are compared. The images are drawn with
 * known text, so replies can be compared exactly. Automatic recognition is switched off in the
 * shared fixture before a test imports anything, so a stored text comes from the route or from the
 * test itself. The cases go from a plain reading to a missing language, a blank image, an
 * annotated image, a zone and an unknown capture. The last test builds its own engine, because the
 * library path must be set before the start.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "base/base64.hpp"
#include "bibliotheque/db.hpp"
#include "integrations/client_moteur.hpp"
#include "integrations/images_test_texte.hpp"
#include "services/images.hpp"
#include "services/ocr.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

class RouteOcr : public ::testing::Test {
 protected:
  // Recognition by hand alone: the background one would race these checks.
  void SetUp() override {
    // A fatal failure here makes GoogleTest skip the test body, so no test runs against an engine
    // that is not ready.
    ASSERT_TRUE(moteur_.attendre_pret()) << moteur_.sortie();
    client_.regler(Json{{"ocr_auto", "0"}});
  }

  // Posts without a body, which reads the whole image. Failures are recorded without stopping the
  // test, and no answer at all gives a null Json.
  Json ocr(std::int64_t id) const {
    auto r = client_.post("/api/captures/" + std::to_string(id) + "/ocr");
    EXPECT_TRUE(r);
    if (!r) return Json();
    EXPECT_EQ(r->status, 200) << r->body;
    return Json::parse(r->body);
  }

  // The query goes into the URL as it is, so pass words that need no percent-encoding.
  std::vector<std::int64_t> chercher(const std::string& q) const {
    auto r = client_.get("/api/captures?q=" + q);
    EXPECT_TRUE(r && r->status == 200);
    std::vector<std::int64_t> ids;
    if (!r) return ids;
    const Json liste = Json::parse(r->body);
    for (const auto& f : liste.at("captures")) ids.push_back(f.at("id").get<std::int64_t>());
    return ids;
  }

  // Declared before the engine so that it is set up first and torn down last.
  test::EnvironnementIsole isole_;
  test::VariableTemporaire bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::Moteur moteur_;
  test::ClientMoteur client_{moteur_, isole_.donnees()};
};

TEST_F(RouteOcr, TexteReconnuRendLaCaptureTrouvable) {
  const Json fiche = client_.importer(test::png_avec_texte("Facture Zephyrin 2024"));
  // A blank second capture, so that a search returning everything would show up as two ids instead
  // of one.
  const Json autre = client_.importer(test::png_blanc(300, 120));
  const std::int64_t id = fiche["id"];
  EXPECT_TRUE(chercher("Zephyrin").empty());

  // The whole object is compared: an extra key, such as a warning, would fail the test.
  EXPECT_EQ(ocr(id), (Json{{"disponible", true}, {"texte", "Facture Zephyrin 2024"}, {"message", ""}}));
  EXPECT_EQ(chercher("Zephyrin"), std::vector<std::int64_t>{id});
  EXPECT_EQ(chercher("zephyrin"), std::vector<std::int64_t>{id});
  auto lue = client_.get("/api/captures/" + std::to_string(id));
  ASSERT_TRUE(lue);
  EXPECT_EQ(Json::parse(lue->body)["ocr_texte"], "Facture Zephyrin 2024");
  EXPECT_NE(autre["id"], id);
}

TEST_F(RouteOcr, LangueSansDonneesLitAvecLaLangueParDefaut) {
  // No language data goes by this name: the route must still read the text, and add a warning that
  // names the language.
  client_.regler(Json{{"ocr_langues", "xyz"}});
  const Json fiche = client_.importer(test::png_avec_texte("Bonjour Quillax"));
  const Json resultat = ocr(fiche["id"]);
  EXPECT_EQ(resultat, (Json{{"disponible", true},
                            {"texte", "Bonjour Quillax"},
                            {"message", ""},
                            {"avertissement", "Langue de reconnaissance non installée: xyz. Installez-la "
                                              "(Debian/Ubuntu: apt install tesseract-ocr-xyz; macOS: brew install "
                                              "tesseract-lang) ou retirez-la des Réglages."}}));
}

TEST_F(RouteOcr, ImageSansTexteGardeLeTexteEnregistre) {
  const Json fiche = client_.importer(test::png_blanc(400, 200));
  const std::int64_t id = fiche["id"];
  // Written directly to the database, to stand for a text stored earlier.
  ASSERT_TRUE(db::maj_capture(id, Json{{"ocr_texte", "texte d'avant"}}));

  // The reply reports the empty reading, yet the stored text must not be replaced by it.
  EXPECT_EQ(ocr(id), (Json{{"disponible", true}, {"texte", ""}, {"message", ""}}));
  auto lue = client_.get("/api/captures/" + std::to_string(id));
  ASSERT_TRUE(lue);
  EXPECT_EQ(Json::parse(lue->body)["ocr_texte"], "texte d'avant");
}

TEST_F(RouteOcr, LitLImageAnnotee) {
  const Json fiche = client_.importer(test::png_blanc(400, 200));
  const std::string id = std::to_string(fiche["id"].get<std::int64_t>());
  // The imported image is blank, so the text read below can come from the annotated image alone.
  auto annotee = client_.post("/api/captures/" + id + "/annoter",
                              Json{{"image", encoder_base64(test::png_avec_texte("Annotation visible"))},
                                   {"annotations", Json::array()}}
                                  .dump());
  ASSERT_TRUE(annotee);
  ASSERT_EQ(annotee->status, 200) << annotee->body;
  EXPECT_EQ(ocr(fiche["id"])["texte"], "Annotation visible");
}

// Two texts side by side on white paper.
std::string deux_textes(const std::string& gauche, const std::string& droite, int& separation) {
  const Image a = images::decoder(test::png_avec_texte(gauche));
  const Image b = images::decoder(test::png_avec_texte(droite));
  // As wide as both images together and as high as the taller one, in three channels.
  Image c{a.largeur + b.largeur, std::max(a.hauteur, b.hauteur), 3, {}};
  // White everywhere first: under the shorter image no pixel is copied.
  c.octets.assign(static_cast<std::size_t>(c.largeur) * c.hauteur * 3, 255);
  // The second image is shifted right by the width of the first. With widths 300 and 200, pixel
  // (10, 2) of the second lands at (2 * 500 + 10 + 300) * 3 = byte 3930. The source advances by
  // its own channel count, so a fourth channel is skipped; fewer than three would read the wrong
  // bytes.
  for (const auto& [image, decalage] : {std::pair{&a, 0}, std::pair{&b, a.largeur}})
    for (int y = 0; y < image->hauteur; ++y)
      for (int x = 0; x < image->largeur; ++x)
        for (int k = 0; k < 3; ++k)
          c.octets[(static_cast<std::size_t>(y) * c.largeur + x + decalage) * 3 + k] =
              image->octets[(static_cast<std::size_t>(y) * image->largeur + x) * image->canaux + k];
  // The first column of the right-hand text, which callers use as a zone edge.
  separation = a.largeur;
  return images::encoder_png(c);
}

TEST_F(RouteOcr, ZoneDonneeLitSeulementLaZoneSansLEnregistrer) {
  int separation = 0;
  const Json fiche = client_.importer(deux_textes("Gauche seulement", "Droite aussi", separation));
  const std::string route = "/api/captures/" + std::to_string(fiche["id"].get<std::int64_t>()) + "/ocr";
  // The zone runs far past the image and gives its height as a string: both are accepted, and what
  // is read is the part inside the image.
  auto r = client_.post(route, Json{{"x", separation}, {"y", 0}, {"largeur", 100000}, {"hauteur", "100000"}}.dump());
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body)["texte"], "Droite aussi");
  // Dropping the four characters of "/ocr" gives the capture's own route. Its text is still null:
  // reading a zone stores nothing.
  EXPECT_TRUE(Json::parse(client_.get(route.substr(0, route.size() - 4))->body)["ocr_texte"].is_null());

  // The height is missing, so the request is refused rather than completed with a default.
  r = client_.post(route, Json{{"x", 0}, {"y", 0}, {"largeur", separation}}.dump());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 400);
  EXPECT_EQ(Json::parse(r->body)["erreur"], "Zone attendue: x, y, largeur, hauteur.");
}

TEST_F(RouteOcr, CaptureIntrouvable) {
  auto r = client_.post("/api/captures/999/ocr");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 404);
  // Position 0 means that the message starts with this sentence; more may follow it.
  EXPECT_EQ(Json::parse(r->body)["erreur"].get<std::string>().find("Capture introuvable."), 0u) << r->body;
}

// The engine of a machine without Tesseract: it starts and explains how to install it.
TEST(RouteOcrSansTesseract, MessageDInstallation) {
  test::EnvironnementIsole isole;
  test::OptionsMoteur options;
  // Nothing creates this file in the test's home, so loading the library fails as it would where
  // it is not installed.
  options.environnement[ocr::VARIABLE_BIBLIOTHEQUE] = (isole.maison() / "libtesseract.so.5").string();
  test::Moteur moteur(options);
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  test::ClientMoteur client(moteur, isole.donnees());
  const Json fiche = client.importer(test::png_avec_texte("Texte quelconque"));
  auto r = client.post("/api/captures/" + std::to_string(fiche["id"].get<std::int64_t>()) + "/ocr");
  ASSERT_TRUE(r);
  // A missing library is not an HTTP error: the reply is 200, with "disponible" false and the
  // message to show.
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(Json::parse(r->body), (Json{{"disponible", false}, {"texte", ""}, {"message", ocr::MESSAGE_INSTALLATION}}));
  auto lue = client.get("/api/captures/" + std::to_string(fiche["id"].get<std::int64_t>()));
  ASSERT_TRUE(lue);
  EXPECT_TRUE(Json::parse(lue->body)["ocr_texte"].is_null());
}

}  // namespace
}  // namespace quillax
