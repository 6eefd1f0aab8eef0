/*
 * Drives a running engine over HTTP and checks how the library imports, lists, limits, pins,
 * deletes and serves captures, and how settings are read and written. A test imports a generated
 * image, keeps the JSON record of the reply, then uses its id to call other routes and its
 * relative paths, resolved against the data folder, to look at the files on the disk. Comparing
 * both sides shows that record, files and replies agree. The engine belongs to the fixture, so
 * tests share no captures or settings.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include "base/base64.hpp"
#include "base/fichiers.hpp"
#include "config/donnees.hpp"
#include "services/images.hpp"
#include "support/bibliotheque.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::MoteurAuthentifie;

using test::json;

// JPEG bytes of an image, through the engine's own converter.
std::string jpeg_de(const Image& image) {
  test::DossierTemporaire dossier;
  const fs::path png = dossier.chemin() / "a.png";
  const fs::path jpg = dossier.chemin() / "a.jpg";
  // The unnamed stream is destroyed at the end of this statement, which closes the file before
  // convertir reads it.
  std::ofstream(png, std::ios::binary) << images::encoder_png(image);
  images::convertir(png, jpg, "jpg", 90);
  return lire_fichier(jpg, "JPEG illisible: ");
}

// EXPECT is used because the ASSERT macros need a function returning void. The result must hold a
// reply, since it is dereferenced without a check.
Image png_de(const httplib::Result& r) {
  EXPECT_EQ(r->get_header_value("Content-Type"), "image/png");
  return images::decoder(r->body);
}

// GoogleTest builds a new fixture for each test, so counts of captures start from zero and a
// changed setting does not reach the next test.
class Bibliotheque : public ::testing::Test {
 protected:
  MoteurAuthentifie moteur_;
};

TEST_F(Bibliotheque, ImportParFormulaireEtParJson) {
  const std::string png = images::encoder_png(test::motif(40, 30));
  auto formulaire = moteur_.post_multipart("/api/captures/importer", {{"fichier", png, "a.png", "image/png"}});
  ASSERT_TRUE(formulaire);
  ASSERT_EQ(formulaire->status, 201) << formulaire->body;
  const Json fiche = json(formulaire);
  EXPECT_EQ(fiche["mode"], "import");
  EXPECT_EQ(fiche["ecran"], "Import");
  EXPECT_EQ(fiche["largeur"], 40);
  EXPECT_EQ(fiche["hauteur"], 30);
  EXPECT_EQ(fiche["echelle"], 1.0);
  EXPECT_EQ(fiche["ephemere"], false);
  EXPECT_TRUE(fs::exists(config::resoudre(fiche["fichier"].get<std::string>())));
  EXPECT_TRUE(fs::exists(config::resoudre(fiche["vignette"].get<std::string>())));
  // 32 characters is a UUID in hexadecimal without its hyphens.
  EXPECT_EQ(fiche["uuid"].get<std::string>().size(), 32u);

  // The stored PNG holds exactly the imported pixels.
  auto brute = moteur_.get("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/image?version=brute");
  ASSERT_TRUE(brute);
  EXPECT_EQ(brute->get_header_value("Cache-Control"), "no-store, max-age=0");
  EXPECT_EQ(png_de(brute).octets, test::motif(40, 30).octets);
}

// Sends the same 8 x 6 image in several wrappings. Blanks around the base64 are accepted, but a
// line break inside it is refused, and so is a data address of a type that is not an image.
TEST_F(Bibliotheque, ImportJsonDeFormesDiverses) {
  const std::string png64 = encoder_base64(images::encoder_png(test::motif(8, 6)));
  const std::string jpeg64 = encoder_base64(jpeg_de(test::motif(8, 6)));
  struct Cas {
    const char* nom;
    Json corps;
    int statut;
    const char* erreur;
  };
  // The word in the last case is valid base64, so it passes the 400 checks and fails later, at
  // decoding, with a 500. A null erreur means that the message is not compared.
  const Cas cas[] = {
      {"PNG", Json{{"image", png64}}, 201, nullptr},
      {"PNG avec blancs autour", Json{{"image", "  " + png64 + "\n"}}, 201, nullptr},
      {"adresse data JPEG", Json{{"image", "data:image/jpeg;base64," + jpeg64}}, 201, nullptr},
      {"saut de ligne dedans", Json{{"image", png64.substr(0, 8) + "\n" + png64.substr(8)}}, 400,
       "Image base64 invalide."},
      {"préfixe inconnu", Json{{"image", "data:text/plain;base64," + png64}}, 400, "Image base64 invalide."},
      {"image vide", Json{{"image", ""}}, 400, "Fournissez un fichier ou une image base64."},
      {"sans image", Json::object(), 400, "Fournissez un fichier ou une image base64."},
      {"pas une image", Json{{"image", encoder_base64("bonjour")}}, 500, nullptr},
  };
  for (const auto& c : cas) {
    auto r = moteur_.post("/api/captures/importer", c.corps);
    ASSERT_TRUE(r) << c.nom;
    EXPECT_EQ(r->status, c.statut) << c.nom << ": " << r->body;
    if (c.erreur) {
      EXPECT_EQ(json(r)["erreur"], c.erreur) << c.nom;
    }
    if (c.statut == 201) {
      EXPECT_EQ(json(r)["largeur"], 8) << c.nom;
    }
  }
  // Only the three good imports were stored.
  EXPECT_EQ(json(moteur_.get("/api/captures"))["captures"].size(), 3u);
}

TEST_F(Bibliotheque, ListeBorneeEtRecherche) {
  for (int i = 0; i < 3; ++i) moteur_.importer(test::motif(4, 4));
  struct Cas {
    const char* requete;
    std::size_t attendu;
  };
  // A limit under 1 is raised to 1, 2.9 is cut down to 2, and text that is no number leaves all
  // three captures listed. Once decoded, the second search is " import ", which still finds them
  // in spite of the blanks and the small letter.
  const Cas cas[] = {
      {"", 3}, {"?limite=0", 1}, {"?limite=-5", 1}, {"?limite=abc", 3}, {"?limite=2", 2}, {"?limite=2.9", 2},
      {"?q=Import", 3}, {"?q=%20import%20", 3}, {"?q=rien", 0},
  };
  for (const auto& c : cas) {
    auto r = moteur_.get(std::string("/api/captures") + c.requete);
    ASSERT_TRUE(r);
    EXPECT_EQ(json(r)["captures"].size(), c.attendu) << c.requete;
  }
}

TEST_F(Bibliotheque, LimiteHistoriqueRetireLaPlusAncienneEtSesFichiers) {
  // Set before the imports, so that the third one brings the count to 3 and pushes out the first.
  // The number is sent and read back as text.
  ASSERT_EQ(json(moteur_.put("/api/reglages", Json{{"limite_historique", "2"}}))["limite_historique"], "2");
  const Json premiere = moteur_.importer(test::motif(4, 4));
  moteur_.importer(test::motif(4, 4));
  moteur_.importer(test::motif(4, 4));
  const Json liste = json(moteur_.get("/api/captures"))["captures"];
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_NE(liste[1]["id"], premiere["id"]);
  // The 404 shows that the record went too, not just its place in the list.
  EXPECT_EQ(moteur_.get("/api/captures/" + std::to_string(premiere["id"].get<int>()))->status, 404);
  EXPECT_FALSE(fs::exists(config::resoudre(premiere["fichier"].get<std::string>())));
  EXPECT_FALSE(fs::exists(config::resoudre(premiere["vignette"].get<std::string>())));
}

TEST_F(Bibliotheque, DerniereUneEpinglerSupprimer) {
  auto vide = moteur_.get("/api/captures/derniere");
  EXPECT_EQ(vide->status, 404);
  EXPECT_EQ(json(vide)["erreur"], "Aucune capture pour l'instant.");

  const Json fiche = moteur_.importer(test::motif(4, 4));
  const std::string chemin = "/api/captures/" + std::to_string(fiche["id"].get<int>());
  EXPECT_EQ(json(moteur_.get("/api/captures/derniere"))["id"], fiche["id"]);
  EXPECT_EQ(json(moteur_.get(chemin)), fiche);

  struct Etape {
    Json corps;
    bool attendu;
  };
  // The steps build on one another. Without a value, or with null, the pin flips: false to true,
  // then true to false. With a value, its truth decides: "oui" pins and 0 unpins, and sending
  // false twice leaves it unpinned.
  const Etape etapes[] = {{Json::object(), true}, {Json::object(), false}, {Json{{"epingle", nullptr}}, true},
                          {Json{{"epingle", false}}, false}, {Json{{"epingle", false}}, false},
                          {Json{{"epingle", "oui"}}, true}, {Json{{"epingle", 0}}, false}};
  for (const auto& e : etapes) {
    auto r = moteur_.post(chemin + "/epingler", e.corps);
    ASSERT_EQ(r->status, 200) << r->body;
    EXPECT_EQ(json(r)["epingle"], e.attendu) << e.corps.dump();
  }

  auto premiere = moteur_.supprimer(chemin);
  EXPECT_EQ(premiere->status, 200);
  EXPECT_EQ(json(premiere), (Json{{"ok", true}}));
  EXPECT_FALSE(fs::exists(config::resoudre(fiche["fichier"].get<std::string>())));
  auto seconde = moteur_.supprimer(chemin);
  EXPECT_EQ(seconde->status, 404);
  EXPECT_EQ(json(seconde)["erreur"], "Capture introuvable.");

  for (const char* suite : {"", "/image", "/vignette", "/epingler", "/recadrer", "/annoter", "/exporter",
                            "/presse-papiers"}) {
    // The first three suffixes are read with GET, the others are actions sent with POST. Their
    // empty body would be refused with a 400 by /recadrer or /annoter on an existing capture, so
    // the 404 shows that the capture is looked up first.
    auto r = std::string(suite) == "" || std::string(suite) == "/image" || std::string(suite) == "/vignette"
                 ? moteur_.get(chemin + suite)
                 : moteur_.post(chemin + suite, Json::object());
    EXPECT_EQ(r->status, 404) << suite;
    EXPECT_NE(json(r)["erreur"].get<std::string>().find("Capture introuvable."), std::string::npos) << suite;
  }
}

TEST_F(Bibliotheque, VignettesDansLaBoite) {
  struct Cas {
    int largeur, hauteur, attendue_l, attendue_h;
  };
  // Thumbnails fit a box of 360 x 360 and are not enlarged. 3000 x 1000 shrinks by 360 / 3000 =
  // 0.12 to 360 x 120, and 1921 x 1080 gives a height of 202.4, stored as 202. For 5000 x 3 the
  // height would be 0.2, so it is held at 1.
  for (const Cas& c : {Cas{100, 50, 100, 50}, Cas{3000, 1000, 360, 120}, Cas{500, 2000, 90, 360},
                       Cas{1921, 1080, 360, 202}, Cas{5000, 3, 360, 1}}) {
    const Json fiche = moteur_.importer(test::motif(c.largeur, c.hauteur));
    const Image vignette =
        png_de(moteur_.get("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/vignette"));
    EXPECT_EQ(vignette.largeur, c.attendue_l) << c.largeur << "x" << c.hauteur;
    EXPECT_EQ(vignette.hauteur, c.attendue_h) << c.largeur << "x" << c.hauteur;
  }
  // A transparent import keeps its alpha in the thumbnail.
  const Json transparente = moteur_.importer(test::unie(20, 20, 0x11223300));
  EXPECT_EQ(png_de(moteur_.get("/api/captures/" + std::to_string(transparente["id"].get<int>()) + "/vignette")).canaux, 4);
}

TEST_F(Bibliotheque, VignetteSansLaCouleurCacheeDesPixelsTransparents) {
  // Left half fully transparent red, right half opaque blue.
  Image image = test::unie(1000, 1000, 0x0000ffff);
  for (int y = 0; y < 1000; ++y)
    for (int x = 0; x < 500; ++x) {
      // Four bytes per pixel, rows of 1000. The cast makes the product a size_t computation.
      std::uint8_t* p = &image.octets[(static_cast<std::size_t>(y) * 1000 + x) * 4];
      p[0] = 255;
      p[1] = p[2] = p[3] = 0;
    }
  const Json fiche = moteur_.importer(image);
  const Image vignette = png_de(moteur_.get("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/vignette"));
  ASSERT_EQ(vignette.canaux, 4);
  int visibles = 0;
  for (std::size_t i = 0; i < vignette.octets.size(); i += 4) {
    // The colour of a fully transparent pixel is not seen, so it may hold anything. Red in a pixel
    // with some alpha would mean that the hidden colour was mixed in while shrinking.
    if (vignette.octets[i + 3] == 0) continue;
    ++visibles;
    ASSERT_EQ(vignette.octets[i], 0) << "rouge caché visible au pixel " << i / 4 % 360;
  }
  // The opaque half covers 180 of the 360 columns over 360 rows. Without this count, an entirely
  // transparent thumbnail would pass the loop.
  EXPECT_GE(visibles, 180 * 360);
}

TEST_F(Bibliotheque, ImageEtVignetteEnvoyeesTellesQuEnregistrees) {
  // Noise does not compress: a file of several send blocks.
  Image bruit{700, 500, 3, std::vector<std::uint8_t>(700 * 500 * 3)};
  // A fixed seed gives the same noise on each run.
  std::mt19937 hasard(7);
  for (auto& octet : bruit.octets) octet = static_cast<std::uint8_t>(hasard());
  const Json fiche = moteur_.importer(bruit);
  const std::string chemin = test::chemin(fiche);
  // Pairs a route with the record's member that names the file it must serve.
  for (const auto& [suite, membre] : {std::pair{"/image", "fichier"}, std::pair{"/vignette", "vignette"}}) {
    const auto r = moteur_.get(chemin + suite);
    ASSERT_EQ(r->status, 200) << suite;
    const std::string attendu = lire_fichier(config::resoudre(fiche[membre].get<std::string>()), "absent: ");
    EXPECT_EQ(r->body.size(), attendu.size()) << suite;
    // Compared inside EXPECT_TRUE so that a failure does not print two large binary bodies.
    EXPECT_TRUE(r->body == attendu) << suite;
    EXPECT_EQ(r->get_header_value("Content-Length"), std::to_string(attendu.size())) << suite;
    EXPECT_EQ(r->get_header_value("Cache-Control"), "no-store, max-age=0") << suite;
  }
  // Confirms the premise: the pixels take 700 * 500 * 3 = 1,050,000 bytes, and the stored file
  // must exceed 786,432, three blocks of 256 KiB.
  EXPECT_GT(lire_fichier(config::resoudre(fiche["fichier"].get<std::string>()), "absent: ").size(), 3u * 256 * 1024);
}

TEST_F(Bibliotheque, FichierManquantSurLeDisqueEn500) {
  const Json fiche = moteur_.importer(test::motif(4, 4));
  // The record stays while its file goes, so the answer is a 500, not the 404 of an unknown
  // capture.
  fs::remove(config::resoudre(fiche["fichier"].get<std::string>()));
  EXPECT_EQ(moteur_.get("/api/captures/" + std::to_string(fiche["id"].get<int>()) + "/image")->status, 500);
}

TEST_F(Bibliotheque, ReglagesParHttp) {
  auto lus = moteur_.get("/api/reglages");
  ASSERT_EQ(lus->status, 200);
  EXPECT_EQ(json(lus).size(), 16u);
  // One valid value, one unknown key and one theme that is not accepted, in a single request. The
  // request still succeeds: the number comes back as text, the unknown key is dropped and the
  // theme reads "systeme".
  auto ecrits = moteur_.put("/api/reglages", Json{{"qualite", 80}, {"inconnu", "x"}, {"theme", "Sombre"}});
  ASSERT_EQ(ecrits->status, 200);
  EXPECT_EQ(json(ecrits)["qualite"], "80");
  EXPECT_EQ(json(ecrits)["theme"], "systeme");
  EXPECT_FALSE(json(ecrits).contains("inconnu"));
  // A second read shows that the value was kept, not just echoed in the reply.
  EXPECT_EQ(json(moteur_.get("/api/reglages"))["qualite"], "80");
}

}  // namespace
}  // namespace quillax
