// The library search through a real engine: case and accents ignored, every
// word required, "%" and "_" plain, the labels the cards show.
#include <gtest/gtest.h>

#include "bibliotheque/db.hpp"
#include "bibliotheque/sqlite.hpp"
#include "config/donnees.hpp"
#include "integrations/client_moteur.hpp"
#include "integrations/images_test_texte.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

// Each test starts its own engine over its own data folder. Rows are written straight into the
// database from the test process, then looked for over HTTP.
class Recherche : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(moteur_.attendre_pret()) << moteur_.sortie(); }

  // Returns the ids in the order the route lists them. The query is percent-encoded because the
  // cases hold spaces, accents and "%". A failed request is recorded as a test failure and gives
  // an empty list.
  std::vector<std::int64_t> chercher(const std::string& q) const {
    auto r = client_.get("/api/captures?q=" + httplib::detail::encode_query_param(q));
    EXPECT_TRUE(r && r->status == 200) << q;
    std::vector<std::int64_t> ids;
    if (!r || r->status != 200) return ids;
    const Json liste = Json::parse(r->body);
    for (const auto& f : liste.at("captures")) ids.push_back(f.at("id").get<std::int64_t>());
    return ids;
  }

  // Adds a row without going through the engine and without creating image files. The static
  // counter gives each row of the process a different uuid (r1, r2...).
  static std::int64_t stocker(const std::string& mode, const std::string& ecran, const char* texte = nullptr) {
    static int numero = 0;
    const std::string uuid = "r" + std::to_string(++numero);
    const db::Fiche f =
        db::inserer_capture(uuid, mode, "captures/" + uuid + ".png", "vignettes/" + uuid + ".png", 10, 10, 1.0, ecran);
    // The text is written by a second call, so a row stored without one keeps no recognised text.
    if (texte) db::maj_capture(f.id, Json{{"ocr_texte", texte}});
    return f.id;
  }

  static void executer_sql(const char* sql) {
    sqlite::Connexion c(config::chemin_base());
    c.executer(sql);
  }

  // Members are built from top to bottom and destroyed in reverse: the isolated environment must
  // exist before the engine starts and outlast it.
  test::EnvironnementIsole isole_;
  test::VariableTemporaire bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::Moteur moteur_;
  test::ClientMoteur client_{moteur_, isole_.donnees()};
};

TEST_F(Recherche, TableDesCas) {
  const std::int64_t ecran = stocker("plein", "Écran 1 (1920x1080)");
  const std::int64_t fenetre = stocker("fenetre", "Firefox · Facture", "Total à payer: 42 € (remise 10%)");
  const std::int64_t zone = stocker("zone", "Zone", "fichier_config.txt");
  const std::int64_t import = stocker("import", "Import", "ÉTÉ À PARIS");
  struct Cas {
    const char* q;
    std::vector<std::int64_t> attendus;
  };
  // Lists are compared with their order, so the empty query also checks newest first. "plein
  // écran" takes one word from the mode and one from the label. "fichier%config" and "f_chier"
  // would find the zone row if "%" and "_" were wildcards.
  const Cas cas[] = {
      {"écran", {ecran}},
      {"ecran", {ecran}},
      {"ÉCRAN", {ecran}},
      {"cran", {ecran}},
      {"1080", {ecran}},
      {"plein écran", {ecran}},
      {"fenêtre", {fenetre}},
      {"Fenetre", {fenetre}},
      {"zone", {zone}},
      {"import", {import}},
      {"été paris", {import}},
      {"paris ete", {import}},
      {"ete londres", {}},
      {"payer 42", {fenetre}},
      {"10%", {fenetre}},
      {"%", {fenetre}},
      {"_", {zone}},
      {"fichier_config", {zone}},
      {"fichier%config", {}},
      {"f_chier", {}},
      {"€", {fenetre}},
      {"", {import, zone, fenetre, ecran}},
  };
  for (const auto& c : cas) EXPECT_EQ(chercher(c.q), c.attendus) << "q = " << c.q;
}

// The recognition stores its text, then the search text fails to be written:
// the route fails, and neither the text nor the search keeps half of it.
TEST_F(Recherche, PanneEntreLesDeuxEcrituresNeLaissePasDeTexteOrphelin) {
  // With automatic recognition off, the text can come from the POST below alone.
  client_.regler(Json{{"ocr_auto", "0"}});
  const std::int64_t id = client_.importer(test::png_avec_texte("Facture Zephyrin 2024"))["id"];
  // Any insert into the search table now aborts, in the engine's connections too, since the
  // trigger is stored in the database.
  executer_sql("CREATE TRIGGER panne BEFORE INSERT ON recherche BEGIN SELECT RAISE(ABORT, 'panne'); END");

  auto r = client_.post("/api/captures/" + std::to_string(id) + "/ocr");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500) << r->body;
  EXPECT_TRUE(Json::parse(client_.get("/api/captures/" + std::to_string(id))->body)["ocr_texte"].is_null());
  EXPECT_TRUE(chercher("zephyrin").empty());

  // Once the trigger is gone, the same request must succeed: the failure left nothing that blocks
  // a second attempt.
  executer_sql("DROP TRIGGER panne");
  r = client_.post("/api/captures/" + std::to_string(id) + "/ocr");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(chercher("zephyrin"), std::vector<std::int64_t>{id});
}

}  // namespace
}  // namespace quillax
