// The thumbnail cache: bounded in bytes, least recently used forgotten first.
#include <gtest/gtest.h>

#include "moteur/cache_vignettes.hpp"

namespace quillax {
namespace {

// 100 × 100 ARGB32: 40,000 bytes.
QImage image(QRgb couleur = qRgb(10, 20, 30)) {
  QImage resultat(100, 100, QImage::Format_ARGB32);
  resultat.fill(couleur);
  return resultat;
}
constexpr qsizetype POIDS = 40'000;

TEST(CacheVignettes, GardeCeQuiTientEtOublieLeMoinsRecemmentVu) {
  CacheVignettes cache(3 * POIDS);
  for (int id = 1; id <= 3; ++id) cache.ranger(id, image());
  EXPECT_EQ(cache.octets(), 3 * POIDS);
  // This lookup is part of the scenario, not just a check: it moves 1 to the recent end, so the
  // order of age becomes 2, 3, 1 and storing 4 pushes out 2.
  ASSERT_TRUE(cache.trouver(1)) << "1 devient le plus récemment vu";
  cache.ranger(4, image());
  EXPECT_EQ(cache.taille(), 3u);
  EXPECT_FALSE(cache.trouver(2)) << "le moins récemment vu part le premier";
  EXPECT_TRUE(cache.trouver(1));
  EXPECT_TRUE(cache.trouver(3));
  EXPECT_TRUE(cache.trouver(4));
  EXPECT_LE(cache.octets(), 3 * POIDS);
}

TEST(CacheVignettes, RemplacerOublierEtImageTropGrande) {
  CacheVignettes cache(2 * POIDS);
  cache.ranger(1, image(qRgb(255, 0, 0)));
  cache.ranger(1, image(qRgb(0, 255, 0)));
  // The replaced image's bytes must be taken off the total, or the count would drift upwards and
  // evict entries too early.
  EXPECT_EQ(cache.octets(), POIDS) << "une seule entrée par capture";
  EXPECT_EQ(cache.trouver(1)->pixel(0, 0), qRgb(0, 255, 0));

  cache.oublier(1);
  // Forgetting an id that was never stored must change nothing, the byte count included.
  cache.oublier(99);
  EXPECT_FALSE(cache.trouver(1));
  EXPECT_EQ(cache.octets(), 0);

  cache.ranger(2, image());
  // 400 × 400 × 4 is 640,000 bytes against a limit of 80,000, so it must be turned away before any
  // eviction starts.
  cache.ranger(3, QImage(400, 400, QImage::Format_ARGB32));
  EXPECT_FALSE(cache.trouver(3)) << "plus grande que tout le cache";
  EXPECT_TRUE(cache.trouver(2)) << "et ne l'a pas vidé pour rien";
}

}  // namespace
}  // namespace quillax
