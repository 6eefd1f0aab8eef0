/*
 * Makes saving a capture or an annotation fail partway, then checks that the folders and the
 * database hold no trace of the attempt. The storage functions are called directly, on an isolated
 * data folder with a fresh fixture for each test.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "base/erreurs.hpp"
#include "bibliotheque/db.hpp"
#include "bibliotheque/stockage.hpp"
#include "support/bibliotheque.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// Sorted because directory iteration has no defined order; a missing folder throws.
std::vector<std::string> noms_dans(const fs::path& dossier) {
  std::vector<std::string> noms;
  for (const auto& entree : fs::directory_iterator(dossier)) noms.push_back(entree.path().filename().string());
  std::sort(noms.begin(), noms.end());
  return noms;
}

class Stockage : public ::testing::Test {
 protected:
  // The isolated environment is a member, so it is already in place when the database is
  // initialised.
  void SetUp() override { db::init_db(); }

  // A thumbnail folder that takes no file: the step after the source image fails.
  void vignettes_impossibles() {
    fs::remove_all(isole_.donnees() / "vignettes");
    // The old folder had to go first, as a link cannot replace it. /proc refuses new files even to
    // root, which permission bits would not.
    fs::create_directory_symlink("/proc", isole_.donnees() / "vignettes");
  }

  test::EnvironnementIsole isole_;
};

TEST_F(Stockage, CaptureSansVignetteNeLaisseAucunFichier) {
  vignettes_impossibles();
  EXPECT_ANY_THROW(_enregistrer_image(test::motif(8, 6), "import", 1.0, "Import"));
  EXPECT_TRUE(noms_dans(isole_.donnees() / "captures").empty());
  EXPECT_TRUE(db::lister_captures(10, true).empty());
}

TEST_F(Stockage, AnnotationDUneCaptureSupprimeeEntreTempsNeLaisseAucunFichier) {
  const db::Fiche fiche = _enregistrer_image(test::motif(8, 6), "import", 1.0, "Import");
  // The record in hand now names a deleted row.
  _supprimer_fichiers(*db::supprimer_capture(fiche.id));
  try {
    _enregistrer_annotation(fiche, test::motif(8, 6), Json::array());
    ADD_FAILURE() << "annotation d'une capture supprimée acceptée";
  } catch (const ErreurHttp& e) {
    EXPECT_EQ(e.statut(), 404);
  }
  EXPECT_TRUE(noms_dans(isole_.donnees() / "captures").empty());
  EXPECT_TRUE(noms_dans(isole_.donnees() / "vignettes").empty());
}

TEST_F(Stockage, AnnotationEchoueeNeLaissePasDImageAnnotee) {
  const db::Fiche fiche = _enregistrer_image(test::motif(8, 6), "import", 1.0, "Import");
  // Only now, since the first save needs a working thumbnail folder.
  vignettes_impossibles();
  EXPECT_ANY_THROW(_enregistrer_annotation(fiche, test::motif(8, 6), Json::array()));
  EXPECT_EQ(noms_dans(isole_.donnees() / "captures"), std::vector<std::string>{fiche.uuid + ".png"});
  EXPECT_EQ(db::obtenir_capture(fiche.id), fiche);
}

}  // namespace
}  // namespace quillax
