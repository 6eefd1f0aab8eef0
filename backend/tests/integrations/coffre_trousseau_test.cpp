/*
 * Runs real engines and checks where the Cirrano token ends up: in the session's Secret Service
 * when one answers, otherwise in a file of the data folder. Each test launches engines with or
 * without a bus, writes the token through the settings route, then reads it back and searches the
 * disk. The token must stay out of the settings table, and the tests that capture the engines'
 * output expect it to be absent there too.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>

#include "bibliotheque/sqlite.hpp"
#include "integrations/client_moteur.hpp"
#include "integrations/secret_service_muet.hpp"
#include "integrations/session_dbus.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// Distinctive enough that finding it in a file or in the output means the token itself was written
// there.
constexpr const char* JETON = "jeton-cirrano-5b4c3a";
constexpr const char* FICHIER_SECOURS = "cirrano_jeton";

std::string lire(const fs::path& chemin) {
  // A missing file reads as an empty string, so comparing it with the token fails without an
  // exception. Binary mode keeps the database bytes as they are.
  std::ifstream flux(chemin, std::ios::binary);
  std::ostringstream contenu;
  contenu << flux.rdbuf();
  return contenu.str();
}

// Any file of the folder, the database and its journals included, that holds the text.
std::vector<fs::path> fichiers_contenant(const fs::path& dossier, const std::string& texte) {
  std::vector<fs::path> trouves;
  for (const auto& entree : fs::recursive_directory_iterator(dossier))
    if (entree.is_regular_file() && lire(entree.path()).find(texte) != std::string::npos)
      trouves.push_back(entree.path());
  return trouves;
}

std::int64_t lignes_du_jeton_en_table(const fs::path& donnees) {
  sqlite::Connexion c(donnees / "quillax.db");
  // Asks the database directly, since the settings route would show the token wherever it is kept.
  // A count gives one row even when nothing matches.
  sqlite::Requete r(c, "SELECT count(*) AS n FROM reglages WHERE cle = 'cirrano_jeton'");
  EXPECT_TRUE(r.ligne());
  return r.entier("n");
}

// Engines of one test on the test's own data folders, each with or without a session bus.
class Trousseau : public ::testing::Test {
 protected:
  // The client refers to the engine, so it is declared second and destroyed first. Moving this
  // struct moves the pointers only; the engine stays where it is and the reference holds.
  struct MoteurLance {
    std::unique_ptr<test::Moteur> moteur;
    std::unique_ptr<test::ClientMoteur> client;
  };

  MoteurLance lancer(const fs::path& donnees, const test::SessionDbus* session) {
    test::OptionsMoteur options;
    options.environnement["QUILLAX_DONNEES"] = donnees.string();
    // Without a session the engine gets an empty runtime folder, where no bus socket can be found.
    options.environnement["XDG_RUNTIME_DIR"] = session ? session->dossier_execution() : sans_bus_.chemin().string();
    if (session) options.environnement["DBUS_SESSION_BUS_ADDRESS"] = session->adresse();
    MoteurLance lance{std::make_unique<test::Moteur>(options), nullptr};
    // The engine's output goes into the failure message, as it is the best clue to a failed start.
    EXPECT_TRUE(lance.moteur->attendre_pret()) << lance.moteur->sortie();
    lance.client = std::make_unique<test::ClientMoteur>(*lance.moteur, donnees);
    return lance;
  }

  fs::path nouveau_dossier() {
    // Kept by the fixture until the test ends, because engines go on using the folder after this
    // returns.
    dossiers_.push_back(std::make_unique<test::DossierTemporaire>());
    return dossiers_.back()->chemin();
  }

  static std::string jeton_lu(const MoteurLance& lance) {
    auto r = lance.client->get("/api/reglages");
    EXPECT_TRUE(r && r->status == 200);
    return r ? Json::parse(r->body)["cirrano_jeton"].get<std::string>() : "";
  }

  test::EnvironnementIsole isole_;
  // Cleared for the whole test, so an engine launched without a session cannot inherit the bus of
  // whoever runs the tests.
  test::VariableTemporaire bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::DossierTemporaire sans_bus_;
  std::vector<std::unique_ptr<test::DossierTemporaire>> dossiers_;
};

TEST_F(Trousseau, JetonGardeDansLeSecretService) {
  test::SessionDbus session(true);
  const MoteurLance a = lancer(isole_.donnees(), &session);
  // An ordinary setting goes in the same call, to show that taking the token aside does not
  // disturb the others.
  const Json ecrits = a.client->regler(Json{{"cirrano_jeton", JETON}, {"qualite", "80"}});
  EXPECT_EQ(ecrits["cirrano_jeton"], JETON);
  EXPECT_EQ(ecrits["qualite"], "80");
  EXPECT_EQ(jeton_lu(a), JETON);

  // The next three checks cover the places on disk where it could remain: the table, any file at
  // all, and the fallback file.
  EXPECT_EQ(lignes_du_jeton_en_table(isole_.donnees()), 0);
  EXPECT_EQ(fichiers_contenant(isole_.donnees(), JETON), std::vector<fs::path>{});
  EXPECT_FALSE(fs::exists(isole_.donnees() / FICHIER_SECOURS));

  // Another data folder of the same user sees it: the value lives in the keyring.
  const MoteurLance b = lancer(nouveau_dossier(), &session);
  EXPECT_EQ(jeton_lu(b), JETON);

  a.client->regler(Json{{"cirrano_jeton", ""}});
  // The second engine sees the token erased by the first, so it does not answer from a copy kept
  // since its earlier read.
  EXPECT_EQ(jeton_lu(b), "");
  EXPECT_EQ(a.moteur->sortie().find(JETON), std::string::npos);
  EXPECT_EQ(b.moteur->sortie().find(JETON), std::string::npos);
}

TEST_F(Trousseau, SansSecretServiceLeFichierDuProprietaire) {
  const test::SessionDbus bus_sans_trousseau(false);
  // The cast is needed: a braced list must have a single element type, and nullptr alone has its
  // own. Both cases must end the same way, with the token in the file.
  for (const test::SessionDbus* session : {static_cast<const test::SessionDbus*>(nullptr), &bus_sans_trousseau}) {
    const char* cas = session ? "bus sans Secret Service" : "aucun bus";
    const fs::path donnees = nouveau_dossier();
    const MoteurLance m = lancer(donnees, session);
    EXPECT_EQ(m.client->regler(Json{{"cirrano_jeton", JETON}})["cirrano_jeton"], JETON) << cas;
    EXPECT_EQ(jeton_lu(m), JETON) << cas;
    const fs::path fichier = donnees / FICHIER_SECOURS;
    EXPECT_EQ(lire(fichier), JETON) << cas;
    // Exactly read and write for the owner; the mask drops the special bits before comparing.
    EXPECT_EQ(fs::status(fichier).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write)
        << cas;
    EXPECT_EQ(lignes_du_jeton_en_table(donnees), 0) << cas;
    EXPECT_EQ(m.moteur->sortie().find(JETON), std::string::npos) << cas;
  }
}

TEST_F(Trousseau, ValeurDuFichierDeplaceeQuandLeTrousseauRepond) {
  {
    // The block ends this engine before another is launched on the same folder.
    const MoteurLance pendant_la_panne = lancer(isole_.donnees(), nullptr);
    pendant_la_panne.client->regler(Json{{"cirrano_jeton", JETON}});
  }
  // Without the value in the file there would be nothing to move, and the checks after it would
  // prove nothing.
  ASSERT_EQ(lire(isole_.donnees() / FICHIER_SECOURS), JETON);

  test::SessionDbus session(true);
  const MoteurLance apres = lancer(isole_.donnees(), &session);
  // Comes before the checks on the file because a read is enough to move the value.
  EXPECT_EQ(jeton_lu(apres), JETON);
  EXPECT_FALSE(fs::exists(isole_.donnees() / FICHIER_SECOURS));
  EXPECT_EQ(fichiers_contenant(isole_.donnees(), JETON), std::vector<fs::path>{});
  // A new data folder has no fallback file, so the token can come only from the Secret Service.
  const MoteurLance ailleurs = lancer(nouveau_dossier(), &session);
  EXPECT_EQ(jeton_lu(ailleurs), JETON);
}

TEST_F(Trousseau, TrousseauQuiNeRepondPasNeBloquePasLesReglages) {
  const test::SessionDbus session(false);
  const test::SecretServiceMuet muet(session.adresse());
  const MoteurLance m = lancer(isole_.donnees(), &session);
  // A stuck engine would run into the client's 120 s limit, and regler would throw. Instead the
  // write succeeds, with the token in the file as if there were no bus.
  EXPECT_EQ(m.client->regler(Json{{"cirrano_jeton", JETON}})["cirrano_jeton"], JETON);
  EXPECT_EQ(lire(isole_.donnees() / FICHIER_SECOURS), JETON);
  EXPECT_EQ(jeton_lu(m), JETON);
}

}  // namespace
}  // namespace quillax
