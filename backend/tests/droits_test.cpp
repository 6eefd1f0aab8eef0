#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "bibliotheque/db.hpp"
#include "support/bibliotheque.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

unsigned droits(const fs::path& chemin) {
  struct stat etat {};
  if (stat(chemin.c_str(), &etat) != 0) return 0;
  return etat.st_mode & 0777;
}

mode_t umask_courant() {
  const mode_t masque = umask(022);
  umask(masque);
  return masque;
}

// A data folder made by the engine and everything in it are its owner's
// alone, and nothing had to be tightened; an export keeps the usual rights.
TEST(Droits, DonneesCreeesPrivees) {
  test::MoteurAuthentifie moteur;
  const fs::path donnees = moteur.isole().donnees();
  const Json fiche = moteur.importer(test::motif(8, 6));
  const fs::path exporte = moteur.isole().maison() / "exports" / "a.png";
  auto r = moteur.post(test::chemin(fiche, "/exporter"), Json{{"chemin", exporte.string()}});
  ASSERT_EQ(r->status, 200) << r->body;

  struct Cas {
    fs::path chemin;
    unsigned attendus;
  };
  const Cas cas[] = {
      {donnees, 0700},
      {donnees / "captures", 0700},
      {donnees / "vignettes", 0700},
      {donnees / "quillax.db", 0600},
      {donnees / "jeton.txt", 0600},
      {donnees / fiche["fichier"].get<std::string>(), 0600},
      {donnees / fiche["vignette"].get<std::string>(), 0600},
      {exporte, 0666 & ~umask_courant()},
  };
  for (const auto& c : cas) EXPECT_EQ(droits(c.chemin), c.attendus) << c.chemin;
  EXPECT_EQ(moteur.moteur().sortie().find("Droits resserrés"), std::string::npos) << moteur.moteur().sortie();
}

// Found too open, the engine's folders and files are tightened and told; the
// data folder itself, which the user may share on purpose, is left alone.
TEST(Droits, DonneesTrouveesResserrees) {
  test::EnvironnementIsole isole;
  const fs::path donnees = isole.donnees();
  for (const char* dossier : {"", "captures", "vignettes"}) {
    fs::create_directories(donnees / dossier);
    fs::permissions(donnees / dossier, static_cast<fs::perms>(0755));
  }
  for (const char* fichier : {"quillax.db", "jeton.txt", "cirrano_jeton"}) {
    std::ofstream(donnees / fichier) << "";
    fs::permissions(donnees / fichier, static_cast<fs::perms>(0644));
  }
  std::ofstream(donnees / "jeton.txt") << "jeton-de-test";
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();

  EXPECT_EQ(droits(donnees), 0755u);
  for (const char* dossier : {"captures", "vignettes"}) {
    EXPECT_EQ(droits(donnees / dossier), 0700u) << dossier;
    EXPECT_NE(moteur.sortie().find("Droits resserrés: " + (donnees / dossier).string()), std::string::npos);
  }
  for (const char* fichier : {"quillax.db", "jeton.txt", "cirrano_jeton"}) {
    EXPECT_EQ(droits(donnees / fichier), 0600u) << fichier;
    EXPECT_NE(moteur.sortie().find("Droits resserrés: " + (donnees / fichier).string()), std::string::npos);
  }
}

}  // namespace
}  // namespace quillax
