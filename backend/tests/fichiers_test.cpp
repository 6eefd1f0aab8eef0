#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/fichiers.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

TEST(LireFichier, ToutLeContenuQuelleQueSoitSaTaille) {
  test::DossierTemporaire dossier;
  // Around the read block, with bytes that tell a shifted block from the right one.
  for (const std::size_t taille : {std::size_t{0}, std::size_t{1}, std::size_t{65535}, std::size_t{65536},
                                   std::size_t{65537}, std::size_t{1'000'003}}) {
    std::string contenu(taille, '\0');
    for (std::size_t i = 0; i < taille; ++i) contenu[i] = static_cast<char>((i * 7 + i / 251) & 0xff);
    const fs::path chemin = dossier.chemin() / ("f" + std::to_string(taille));
    std::ofstream(chemin, std::ios::binary) << contenu;
    const auto lu = lire_fichier(chemin);
    ASSERT_TRUE(lu) << taille;
    EXPECT_EQ(lu->size(), taille);
    EXPECT_TRUE(*lu == contenu) << taille;
  }
}

TEST(LireFichier, FichierSansTailleAnnonceeOuAbsent) {
  // /proc reports a size of 0 and still has content.
  const auto statut = lire_fichier("/proc/self/status");
  ASSERT_TRUE(statut);
  EXPECT_NE(statut->find("Pid:"), std::string::npos);
  test::DossierTemporaire dossier;
  EXPECT_FALSE(lire_fichier(dossier.chemin() / "absent"));
  EXPECT_THROW(lire_fichier(dossier.chemin() / "absent", "absent: "), std::runtime_error);
}

}  // namespace
}  // namespace quillax
