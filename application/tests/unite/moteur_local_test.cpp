/*
 * Checks how the application locates the engine program and prepares the temporary folder it runs
 * with. The search goes through an ordered list of folders; in each one it looks for the program
 * itself, then, if the folder holds the engine's sources, for a build made from them. Most tests
 * lay out small files in a temporary tree and ask which path is chosen, since the order of
 * preference is what matters. The last group checks the cleaning of old extraction folders and the
 * variables handed to the engine.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "moteur/moteur_local.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

QString q(const fs::path& chemin) { return QString::fromStdString(chemin.string()); }

// The parents are created first because opening a stream doesn't create them. The one-byte content
// is irrelevant: the tests depend on the file being there.
void toucher(const fs::path& fichier) {
  fs::create_directories(fichier.parent_path());
  std::ofstream(fichier) << "x";
}

TEST(Candidats, DansLOrdre) {
  const QStringList attendus{"/opt/moteur",       "/app/bin/../Helpers", "/app/bin/moteur", "/app/bin",
                             "/app/bin/../backend", "/travail/../backend"};
  EXPECT_EQ(candidatsPour({QStringLiteral("/opt/moteur"), "/app/bin", "/travail"}), attendus);
  // An absent variable and an empty one both just drop the first candidate, hence the same list
  // from its second element on.
  EXPECT_EQ(candidatsPour({std::nullopt, "/app/bin", "/travail"}), attendus.mid(1));
  EXPECT_EQ(candidatsPour({QString(), "/app/bin", "/travail"}), attendus.mid(1));
}

TEST(Candidats, LitQuillaxBackend) {
  test::VariableTemporaire variable("QUILLAX_BACKEND", "/opt/mon-moteur");
  EXPECT_EQ(_candidats().first(), "/opt/mon-moteur");
  EXPECT_EQ(_candidats().at(1), dossierExecutable() + "/../Helpers");
}

TEST(Binaire, ProgrammePuisDist) {
  test::DossierTemporaire racine;
  const fs::path d = racine.chemin();
  EXPECT_EQ(_binaire(q(d)), std::nullopt);
  fs::create_directories(d / "quillax-backend");
  // The name alone isn't enough: a directory called quillax-backend must be passed over, and it
  // must not hide the copy in dist either.
  EXPECT_EQ(_binaire(q(d)), std::nullopt) << "un dossier n'est pas le programme";
  toucher(d / "dist" / "quillax-backend");
  EXPECT_EQ(_binaire(q(d)), q(d / "dist" / "quillax-backend"));
  // The directory has to go before a file can take its name. The dist copy is still present, so
  // the last check proves that the direct one wins.
  fs::remove_all(d / "quillax-backend");
  toucher(d / "quillax-backend");
  EXPECT_EQ(_binaire(q(d)), q(d / "quillax-backend"));
}

// Whoever installed a package or a bundle is told to reinstall, not to run a script they
// do not have.
TEST(Livraison, BundleOuPaquetMaisPasArbreDeConstruction) {
  test::DossierTemporaire racine;
  const fs::path app = racine.chemin() / "app";
  fs::create_directories(app);
  EXPECT_FALSE(moteurLivreAvec(q(app)));
  // A moteur subfolder beside the executable is the layout of a build tree, so it doesn't count as
  // a delivered engine.
  toucher(app / "moteur" / "quillax-backend");
  EXPECT_FALSE(moteurLivreAvec(q(app))) << "l'arbre de construction";
  toucher(app / "quillax-backend");
  EXPECT_TRUE(moteurLivreAvec(q(app))) << "le paquet: à côté de l'exécutable";
  // Removed so that the Helpers folder, a sibling of the application's folder, is alone in
  // deciding the next answer.
  fs::remove(app / "quillax-backend");
  toucher(racine.chemin() / "Helpers" / "quillax-backend");
  EXPECT_TRUE(moteurLivreAvec(q(app))) << "le bundle";
}

// Lays out an engine source tree with the files that mark it as such. Without these markers a
// build folder is ignored, as SansMarqueurPasDeRepli shows with a program in place.
class Sources : public testing::Test {
 protected:
  void SetUp() override {
    toucher(sources() / "CMakeLists.txt");
    toucher(sources() / "src" / "principal.cpp");
  }
  fs::path sources() const { return racine_.chemin() / "depot" / "backend"; }
  fs::path maison() const { return racine_.chemin() / "maison"; }

  test::DossierTemporaire racine_;
};

TEST_F(Sources, LeProgrammePasseAvantLesSources) {
  toucher(sources() / "build" / "quillax-backend");
  toucher(sources() / "quillax-backend");
  EXPECT_EQ(programmeMoteur(q(sources()), q(maison())), q(sources() / "quillax-backend"));
}

TEST_F(Sources, MoteurConstruitDepuisLesSources) {
  EXPECT_EQ(programmeMoteur(q(sources()), q(maison())), std::nullopt) << "rien de construit: dossier passé";
  // The builds are added from the least to the most preferred and the earlier ones are left in
  // place, so each new answer proves precedence and not mere presence: user cache, then the
  // repository's build, then the build inside the sources.
  const fs::path parUtilisateur = maison() / ".cache" / "quillax" / "build" / "backend" / "quillax-backend";
  toucher(parUtilisateur);
  EXPECT_EQ(programmeMoteur(q(sources()), q(maison())), q(parUtilisateur));
  const fs::path depot = racine_.chemin() / "depot" / "build" / "backend" / "quillax-backend";
  toucher(depot);
  EXPECT_EQ(programmeMoteur(q(sources()), q(maison())), q(depot));
  toucher(sources() / "build" / "quillax-backend");
  EXPECT_EQ(programmeMoteur(q(sources()), q(maison())), q(sources() / "build" / "quillax-backend"));
}

TEST_F(Sources, SansMarqueurPasDeRepli) {
  toucher(racine_.chemin() / "autre" / "build" / "quillax-backend");
  EXPECT_FALSE(sourcesMoteur(q(racine_.chemin() / "autre")));
  EXPECT_EQ(programmeMoteur(q(racine_.chemin() / "autre"), q(maison())), std::nullopt);
  EXPECT_TRUE(sourcesMoteur(q(sources())));
}

class Environnement : public testing::Test {
 protected:
  fs::path tmp() const { return env_.donnees() / "tmp"; }
  test::EnvironnementIsole env_;
};

TEST_F(Environnement, SupprimeLesDossiersMeiEtDonneLesTroisVariables) {
  fs::create_directories(tmp() / "_MEI12345" / "lib");
  toucher(tmp() / "_MEI12345" / "lib" / "a.so");
  toucher(tmp() / "_MEIfichier");
  // The link points nowhere on purpose. exists() follows links and would report false even if this
  // one were still there, so its removal is checked with is_symlink().
  fs::create_symlink("/nulle/part", tmp() / "_MEIlien");
  toucher(tmp() / "garde.txt");
  // The prefix includes the underscore: a folder named MEI_garde must survive the cleaning.
  fs::create_directories(tmp() / "MEI_garde");

  const auto additions = _environnementMoteur();

  const QString chemin = q(tmp());
  EXPECT_EQ(additions, (QMap<QString, QString>{{"TMPDIR", chemin}, {"TEMP", chemin}, {"TMP", chemin}}));
  EXPECT_EQ(dossierTemporaire(), chemin);
  EXPECT_FALSE(fs::exists(tmp() / "_MEI12345"));
  EXPECT_FALSE(fs::exists(tmp() / "_MEIfichier"));
  EXPECT_FALSE(fs::is_symlink(tmp() / "_MEIlien"));
  EXPECT_TRUE(fs::exists(tmp() / "garde.txt"));
  EXPECT_TRUE(fs::exists(tmp() / "MEI_garde"));
}

TEST_F(Environnement, CreeLeDossierAvecSesParents) {
  // Even the data folder is missing here, so the call has to create the whole chain and not just
  // its last level.
  EXPECT_FALSE(fs::exists(env_.donnees()));
  EXPECT_EQ(_environnementMoteur().size(), 3);
  EXPECT_TRUE(fs::is_directory(tmp()));
}

TEST_F(Environnement, DossierImpossibleDonneRien) {
  // A plain file occupies the folder's path, so the folder can't be created. The result is then an
  // empty map instead of variables pointing at an unusable place.
  toucher(tmp());
  EXPECT_TRUE(_environnementMoteur().isEmpty());
}

}  // namespace
}  // namespace quillax
