// The engine recognises the text of what it stores, by itself, through a
// queue kept in the database.
#include <gtest/gtest.h>

#include <sched.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <functional>
#include <optional>
#include <thread>

#include "bibliotheque/reconnaissance_auto.hpp"
#include "config/donnees.hpp"
#include "integrations/client_moteur.hpp"
#include "integrations/images_test_texte.hpp"
#include "services/ocr.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

constexpr auto LIMITE = std::chrono::seconds(60);

// Polls what the engine shows until it holds; false when time ran out.
bool attendre(const std::function<bool()>& condition) {
  const auto fin = std::chrono::steady_clock::now() + LIMITE;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > fin) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return true;
}

std::size_t occurrences(const std::string& texte, const std::string& motif) {
  std::size_t n = 0;
  for (auto i = texte.find(motif); i != std::string::npos; i = texte.find(motif, i + 1)) ++n;
  return n;
}

test::OptionsMoteur options(std::map<std::string, std::string> environnement = {}) {
  test::OptionsMoteur o;
  o.environnement = std::move(environnement);
  return o;
}

class ReconnaissanceAuto : public ::testing::Test {
 protected:
  // The engine of the test; started again, it keeps the data folder.
  void demarrer(test::OptionsMoteur o = options()) {
    client_.reset();
    moteur_.reset();
    moteur_.emplace(std::move(o));
    ASSERT_TRUE(moteur_->attendre_pret()) << moteur_->sortie();
    client_.emplace(*moteur_, isole_.donnees());
  }
  void SetUp() override { demarrer(); }

  std::int64_t importer(const std::string& texte) { return (*client_).importer(test::png_avec_texte(texte))["id"]; }

  Json fiche(std::int64_t id) {
    auto r = client_->get("/api/captures/" + std::to_string(id));
    return r && r->status == 200 ? Json::parse(r->body) : Json();
  }

  bool reconnue(std::int64_t id) {
    return occurrences(moteur_->sortie(), "Texte reconnu automatiquement: capture " + std::to_string(id) + "\n") > 0;
  }

  test::EnvironnementIsole isole_;
  test::VariableTemporaire bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  std::optional<test::Moteur> moteur_;
  std::optional<test::ClientMoteur> client_;
};

// One thread, named, at the lowest priority (nice 19, idle scheduling).
TEST_F(ReconnaissanceAuto, UnSeulFilNommeALaPrioriteMinimale) {
  std::vector<std::string> fils;
  for (const auto& tache : std::filesystem::directory_iterator("/proc/" + std::to_string(moteur_->pid()) + "/task")) {
    std::string nom;
    std::getline(std::ifstream(tache.path() / "comm"), nom);
    if (nom != reconnaissance_auto::NOM_FIL) continue;
    std::string stat;
    std::getline(std::ifstream(tache.path() / "stat"), stat);
    // After the name in parentheses: state, then 16 fields, the 17th being nice, and policy the 39th.
    std::istringstream champs(stat.substr(stat.rfind(')') + 2));
    std::vector<std::string> valeurs{std::istream_iterator<std::string>(champs), {}};
    ASSERT_GT(valeurs.size(), 38u);
    EXPECT_EQ(valeurs[16], "19") << stat;
    EXPECT_EQ(valeurs[38], std::to_string(SCHED_IDLE)) << stat;
    fils.push_back(nom);
  }
  EXPECT_EQ(fils.size(), 1u);
}

TEST_F(ReconnaissanceAuto, ImportReconnuEtTrouveParLaRecherche) {
  EXPECT_EQ(client_->regler(Json::object())["ocr_auto"], "1");
  const std::int64_t id = importer("Facture Zephyrin 2024");
  ASSERT_TRUE(attendre([&] { return fiche(id)["ocr_texte"] == "Facture Zephyrin 2024"; })) << moteur_->sortie();
  auto r = client_->get("/api/captures?q=zephyrin");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body)["captures"].size(), 1u);
}

// Stored while the setting is off: left to the idle engine, as older captures are.
TEST_F(ReconnaissanceAuto, ReglageCoupeNeReconnaitPas) {
  client_->regler(Json{{"ocr_auto", "0"}});
  const std::int64_t coupee = importer("Pendant la coupure");
  client_->regler(Json{{"ocr_auto", "1"}});
  const std::int64_t suivante = importer("Apres la coupure");
  // The queue is taken in order: the first would have come before the second.
  ASSERT_TRUE(attendre([&] { return reconnue(suivante); })) << moteur_->sortie();
  EXPECT_TRUE(fiche(coupee)["ocr_texte"].is_null());
}

TEST_F(ReconnaissanceAuto, CaptureSupprimeeAvantSonTourEstSautee) {
  const std::int64_t supprimee = importer("Bientot supprimee");
  auto r = client_->supprimer("/api/captures/" + std::to_string(supprimee));
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  const std::int64_t gardee = importer("Capture gardee");
  ASSERT_TRUE(attendre([&] { return reconnue(gardee); })) << moteur_->sortie();
  EXPECT_EQ(occurrences(moteur_->sortie(), "impossible"), 0u) << moteur_->sortie();
}

// A file that cannot be read: logged once, marked, never tried again.
TEST_F(ReconnaissanceAuto, EchecNoteUneSeuleFois) {
  client_->regler(Json{{"ocr_auto", "0"}});
  const Json abimee = (*client_).importer(test::png_avec_texte("Fichier abime"));
  test::ecrire_fichier(isole_.donnees() / abimee["fichier"].get<std::string>(), "pas une image");
  demarrer(options({{reconnaissance_auto::VARIABLE_INACTIVITE, "0"}}));
  client_->regler(Json{{"ocr_auto", "1"}});
  const std::string ligne = "Reconnaissance automatique impossible (capture " + std::to_string(abimee["id"].get<int>());
  ASSERT_TRUE(attendre([&] { return occurrences(moteur_->sortie(), ligne) > 0; })) << moteur_->sortie();
  const std::int64_t apres = importer("Capture suivante");
  ASSERT_TRUE(attendre([&] { return reconnue(apres); })) << moteur_->sortie();
  EXPECT_EQ(occurrences(moteur_->sortie(), ligne), 1u) << moteur_->sortie();
}

// Older captures wait for the idle engine, then come newest first.
TEST_F(ReconnaissanceAuto, AnciennesCapturesQuandLeMoteurEstInactif) {
  client_->regler(Json{{"ocr_auto", "0"}});
  const std::int64_t ancienne = importer("Premiere ancienne");
  const std::int64_t recente = importer("Seconde ancienne");
  client_->regler(Json{{"ocr_auto", "1"}});
  demarrer(options({{reconnaissance_auto::VARIABLE_INACTIVITE, "200"}}));
  ASSERT_TRUE(attendre([&] { return reconnue(ancienne) && reconnue(recente); })) << moteur_->sortie();
  const std::string sortie = moteur_->sortie();
  EXPECT_LT(sortie.find("capture " + std::to_string(recente) + "\n"), sortie.find("capture " + std::to_string(ancienne) + "\n"));
  EXPECT_EQ(fiche(ancienne)["ocr_texte"], "Premiere ancienne");
}

// Queued work survives the engine: an engine without Tesseract keeps it, the next one does it.
TEST_F(ReconnaissanceAuto, FileGardeeAuRedemarrage) {
  demarrer(options({{ocr::VARIABLE_BIBLIOTHEQUE, (isole_.maison() / "libtesseract.so.5").string()}}));
  const std::int64_t id = importer("Attend son tour");
  demarrer();
  ASSERT_TRUE(attendre([&] { return fiche(id)["ocr_texte"] == "Attend son tour"; })) << moteur_->sortie();
}

// By hand, a recognition answers at once although others wait in the queue.
TEST_F(ReconnaissanceAuto, ReconnaissanceALaMainSansAttendreLaFile) {
  std::vector<std::int64_t> file;
  for (int i = 0; i < 4; ++i) file.push_back(importer("Dans la file numero " + std::to_string(i)));
  const std::int64_t main = importer("Lue tout de suite");
  auto r = client_->post("/api/captures/" + std::to_string(main) + "/ocr");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(Json::parse(r->body)["texte"], "Lue tout de suite");
  ASSERT_TRUE(attendre([&] { return reconnue(file.back()); })) << moteur_->sortie();
}

}  // namespace
}  // namespace quillax
