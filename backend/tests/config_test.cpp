/*
 * Checks how raw settings values are brought into their domain, and where the data folder, the
 * export folder and the token file land. The settings and placement tests walk tables of cases,
 * the placement one feeding a lambda in place of the process environment. The folder and token
 * tests build an EnvironnementIsole first and then call functions that create things on disk under
 * it, so it has to stay alive until the last of those calls.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <map>
#include <regex>

#include "config/donnees.hpp"
#include "config/jeton.hpp"
#include "config/table_reglages.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::EnvironnementIsole;
using test::VariableTemporaire;

// The value is Json so that one table can mix text, integers, fractions and booleans; the result
// is compared as text whatever type went in.
struct CasReglage {
  const char* cle;
  Json valeur;
  const char* attendu;
};

TEST(NormaliserReglage, RameneChaqueValeurDansSonDomaine) {
  // Numbers are cut to whole ones and clamped: 7.9 gives 7, 150 gives 100, -3 gives 1. What is no
  // finite number gives 92 for qualite, including true and "1e400", which overflows a double.
  // Choices are trimmed but case-sensitive, so "Clair" is not accepted. An unknown word is not
  // read as yes or no: "oui" gives "0" for copie_auto and "non" gives "1" for ocr_auto.
  const CasReglage cas[] = {
      {"qualite", "  50  ", "50"},
      {"qualite", 150, "100"},
      {"qualite", 0, "1"},
      {"qualite", 7.9, "7"},
      {"qualite", "7.9", "7"},
      {"qualite", -3, "1"},
      {"qualite", "mot", "92"},
      {"qualite", "", "92"},
      {"qualite", true, "92"},
      {"qualite", "1e400", "92"},
      {"limite_historique", 0, "1"},
      {"limite_historique", 99999, "5000"},
      {"limite_historique", "1e3", "1000"},
      {"limite_historique", "-0.5", "1"},
      {"theme", "Clair", "systeme"},
      {"theme", " sombre ", "sombre"},
      {"copie_auto", "oui", "0"},
      {"copie_auto", 1, "1"},
      {"format_defaut", "jpeg", "png"},
      {"format_defaut", "webp", "webp"},
      {"apres_capture", "copier", "copier"},
      {"dossier_export", "   ", ""},
      {"ollama_url", " http://hote:1 ", "http://hote:1"},
      {"ocr_langues", "deu", "deu"},
      {"ocr_auto", "0", "0"},
      {"ocr_auto", "non", "1"},
      {"hauteur_defilement", "1000", "2000"},
      {"hauteur_defilement", "250000", "100000"},
      {"hauteur_defilement", "abc", "30000"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(config::normaliser_reglage(c.cle, c.valeur), c.attendu) << c.cle << " = " << c.valeur.dump();
}

TEST(NormaliserReglage, TableDansLOrdreAvecSesQuinzeCles) {
  // Vectors compare position by position, so moving an entry of the table fails here just as
  // adding or removing one does.
  std::vector<std::string> cles;
  for (const auto& r : config::REGLAGES_DEFAUT()) cles.emplace_back(r.cle);
  EXPECT_EQ(cles, (std::vector<std::string>{"theme", "format_defaut", "qualite", "dossier_export", "copie_auto",
                                            "apres_capture", "ajuster_selection", "limite_historique", "ocr_langues",
                                            "ocr_auto", "ollama_url", "ollama_modele", "cirrano_url", "cirrano_route",
                                            "cirrano_jeton", "hauteur_defilement"}));
  // Every default lies in its own domain.
  for (const auto& r : config::REGLAGES_DEFAUT())
    EXPECT_EQ(config::normaliser_reglage(r.cle, std::string(r.defaut)), r.defaut) << r.cle;
}

struct CasDonnees {
  config::Systeme systeme;
  std::map<std::string, std::string> env;
  const char* attendu;  // relative to the home folder "/m" unless absolute
};

TEST(EmplacementDonnees, SuitLaPremiereRegleQuiSApplique) {
  using S = config::Systeme;
  // QUILLAX_DONNEES wins over the other variables and is used as is, with no subfolder added.
  // XDG_DATA_HOME counts for Autre but is ignored for MacOS. A variable set to an empty string is
  // treated as unset, so the next rule applies.
  const CasDonnees cas[] = {
      {S::Autre, {}, "/m/.local/share/quillax"},
      {S::Autre, {{"XDG_DATA_HOME", ""}}, "/m/.local/share/quillax"},
      {S::Autre, {{"XDG_DATA_HOME", "/xdg"}}, "/xdg/quillax"},
      {S::Autre, {{"QUILLAX_DONNEES", ""}, {"XDG_DATA_HOME", "/xdg"}}, "/xdg/quillax"},
      {S::Autre, {{"QUILLAX_DONNEES", "/choisi"}, {"XDG_DATA_HOME", "/xdg"}}, "/choisi"},
      {S::MacOS, {{"XDG_DATA_HOME", "/xdg"}}, "/m/Library/Application Support/Quillax"},
      {S::Windows, {{"APPDATA", "/roaming"}}, "/roaming/Quillax"},
      {S::Windows, {}, "/m/Quillax"},
      {S::Windows, {{"QUILLAX_DONNEES", "/choisi"}}, "/choisi"},
  };
  for (const auto& c : cas) {
    // Returns nullopt for a missing variable and "" for an empty one, so the table can test the
    // two apart.
    const auto env = [&](const char* nom) -> std::optional<std::string> {
      auto it = c.env.find(nom);
      if (it == c.env.end()) return std::nullopt;
      return it->second;
    };
    EXPECT_EQ(config::emplacement_donnees(c.systeme, env, "/m"), fs::path(c.attendu)) << c.attendu;
  }
}

TEST(DossierDonnees, CreeLeDossierEtSesSousDossiers) {
  EnvironnementIsole isole;
  const fs::path dossier = config::dossier_donnees();
  EXPECT_EQ(dossier, isole.donnees());
  EXPECT_TRUE(fs::is_directory(dossier / "captures"));
  EXPECT_TRUE(fs::is_directory(dossier / "vignettes"));
  EXPECT_EQ(config::chemin_base(), dossier / "quillax.db");
  EXPECT_EQ(config::resoudre("captures/a.png"), dossier / "captures" / "a.png");
  // Removed while running: simply created again.
  fs::remove_all(dossier);
  // Called for its effect on the disk: the folders must be checked at each call, not just the
  // first.
  config::dossier_donnees();
  EXPECT_TRUE(fs::is_directory(dossier / "vignettes"));
}

TEST(DossierDonnees, SansQuillaxDonneesVaSousLeDossierPersonnel) {
  EnvironnementIsole isole;
  // Declared after isole, so both overrides are destroyed before it. XDG_DATA_HOME is removed
  // because a value inherited from the machine would win over the home folder.
  VariableTemporaire sans("QUILLAX_DONNEES", "");
  VariableTemporaire xdg("XDG_DATA_HOME", std::nullopt);
  EXPECT_EQ(config::dossier_donnees(), isole.maison() / ".local" / "share" / "quillax");
}

TEST(DossierExports, PicturesSiPresentSinonImages) {
  EnvironnementIsole isole;
  EXPECT_EQ(config::dossier_exports_defaut(), isole.maison() / "Images" / "Quillax");
  EXPECT_TRUE(fs::is_directory(isole.maison() / "Images" / "Quillax"));
  // Images/Quillax exists by now, yet Pictures takes over: the choice is made anew at each call.
  fs::create_directory(isole.maison() / "Pictures");
  EXPECT_EQ(config::dossier_exports_defaut(), isole.maison() / "Pictures" / "Quillax");
}

TEST(JetonLocal, CreeUnJetonPriveStableEtRelu) {
  EnvironnementIsole isole;
  const fs::path fichier = isole.donnees() / "jeton.txt";
  const std::string jeton = config::jeton_local();
  EXPECT_TRUE(std::regex_match(jeton, std::regex("[0-9a-f]{32}"))) << jeton;

  struct stat infos {};
  ASSERT_EQ(stat(fichier.c_str(), &infos), 0);
  // The mask drops the file type bits that st_mode also carries, leaving read and write for the
  // owner alone.
  EXPECT_EQ(infos.st_mode & 0777, 0600);
  // Exactly the 32 digits, with no newline after them.
  EXPECT_EQ(fs::file_size(fichier), 32u);
  EXPECT_EQ(config::jeton_local(), jeton);
  // Nothing is left behind but the token itself.
  for (const auto& entree : fs::directory_iterator(isole.donnees()))
    EXPECT_TRUE(entree.is_directory() || entree.path().filename() == "jeton.txt") << entree.path();
}

TEST(JetonLocal, RelitLeFichierAChaqueAppel) {
  EnvironnementIsole isole;
  const std::string premier = config::jeton_local();
  const fs::path fichier = isole.donnees() / "jeton.txt";

  // The temporary stream is closed at the end of this statement, so the text is on file before the
  // next read. The newline must be trimmed, and a token that is not 32 hex digits is still
  // accepted.
  std::ofstream(fichier, std::ios::trunc) << "remplace\n";
  EXPECT_EQ(config::jeton_local(), "remplace");

  // With the file gone a new token is drawn, which shows that the first one is not kept in memory.
  fs::remove(fichier);
  const std::string nouveau = config::jeton_local();
  EXPECT_EQ(nouveau.size(), 32u);
  EXPECT_NE(nouveau, premier);
}

}  // namespace
}  // namespace quillax
