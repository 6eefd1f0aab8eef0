/*
 * Checks the Gaussian blur, the rectangle shadow built on it and the caches that keep blurred
 * results. The blur is compared with a computed edge response, then serves as the reference for
 * the shadow. The cache tests tell a hit from a miss by image keys, by a readiness query or by
 * counting how often an image is made.
 */
#include "annotations/flou.hpp"

#include <gtest/gtest.h>

#include <QPainter>

#include "annotations/cache_images.hpp"
#include "annotations/masque.hpp"
#include "pixels.hpp"

namespace quillax::annotations {
namespace {

using namespace essai;

// The columns read stay within 60 pixels of position 100, three sigmas for the widest blur, and 40
// from the image's ends. Row 1 is the middle of three.
TEST(FlouGaussien, UnBordSuitLaLoiNormaleDuSigmaDemande) {
  for (const double sigma : {2.0, 6.5, 10.0, 20.0}) {
    const QImage floue = flouGaussien(imageBord(200, 3, 100), sigma);
    for (int x = 40; x < 160; ++x) {
      ASSERT_NEAR(qRed(floue.pixel(x, 1)), reponseAuBord(x, 100, sigma), 1.5)
          << "sigma " << sigma << ", x " << x;
    }
  }
}

TEST(FlouGaussien, LesBordsDeLImageSeRepetent) {
  // Transparent padding instead would darken and thin the edges.
  const QColor couleurs[] = {QColor(200, 30, 90), QColor(0, 0, 255, 128)};
  // A uniform image must come back identical, not merely close; the second colour is half
  // transparent, so alpha is checked too.
  for (const QColor& couleur : couleurs) {
    const QImage unie = imageUnie(37, 23, couleur);
    EXPECT_EQ(flouGaussien(unie, 8), unie) << couleur.name(QColor::HexArgb).toStdString();
  }
}

// A radius of 3.5 gives 0.57735 × 3.5 + 0.5 = 2.520725, but 0 gives 0 and not 0.5, so no radius
// means no blur. The kernel reaches three sigmas each way: 2 × 30 + 1 = 61 weights for 10, and a
// single one for 0.
TEST(FlouGaussien, RayonEnSigma) {
  EXPECT_DOUBLE_EQ(sigmaDepuisRayon(28.0 / 8), 0.57735 * 3.5 + 0.5);
  EXPECT_DOUBLE_EQ(sigmaDepuisRayon(0), 0);
  EXPECT_EQ(noyauGaussien(0).size(), 1u);
  EXPECT_EQ(noyauGaussien(10).size(), 61u);
}

// The blurred rectangle is made as a product of two blurred edges: it must match blurring the
// drawn rectangle itself.
TEST(OmbreRectangle, EgaleLeFlouDuRectangleDessine) {
  const struct {
    QSizeF taille;
    double sigma;
  } cas[] = {{{40, 30}, 5}, {{3, 50}, 14}, {{60, 20.5}, 2}};
  // The cases cover a rectangle wider than the blur's sigma, one far narrower (3 against 14) and
  // one ending on half a pixel (20.5), which needs antialiasing in the reference.
  for (const auto& c : cas) {
    const QColor couleur = QColor::fromRgbF(0, 0, 0, 0.5f);
    const QImage ombre = ombreRectangle(c.taille, c.sigma, couleur);
    // The shadow image has this margin around the rectangle, so the drawing must start at the same
    // offset for the pixels to line up.
    const int marge = porteeFlou(c.sigma);
    QImage dessin(ombre.size(), QImage::Format_ARGB32_Premultiplied);
    dessin.fill(Qt::transparent);
    QPainter canvas(&dessin);
    canvas.setRenderHint(QPainter::Antialiasing);
    canvas.fillRect(QRectF(QPointF(marge, marge), c.taille), couleur);
    // Painting has to be finished before the image is read.
    canvas.end();
    const QImage reference = flouGaussien(dessin, c.sigma);
    for (int y = 0; y < ombre.height(); ++y) {
      for (int x = 0; x < ombre.width(); ++x) {
        // The colour is black, so alpha alone carries the shape; one level of difference is left
        // for rounding.
        ASSERT_NEAR(qAlpha(ombre.pixel(x, y)), qAlpha(reference.pixel(x, y)), 1)
            << c.taille.width() << " × " << c.taille.height() << " en " << x << ", " << y;
      }
    }
  }
}

TEST(ZoneFloutee, GardeeEntreDeuxImagesMaisPasApresUnChangementDePixels) {
  QImage image = imageUnie(120, 80, Qt::white);
  const QRect zone(10, 10, 60, 40);
  const QImage premiere = zoneFloutee(image, zone, 10);
  // Equal cache keys mean the stored image itself was returned, not an equal one computed again. A
  // sigma of 11 must miss.
  EXPECT_EQ(zoneFloutee(image, zone, 10).cacheKey(), premiere.cacheKey());
  EXPECT_NE(zoneFloutee(image, zone, 11).cacheKey(), premiere.cacheKey());

  // Writing to the pixels gives the image a new cache key, so the white result must no longer be
  // found although zone and sigma are unchanged.
  image.fill(Qt::black);
  EXPECT_EQ(zoneFloutee(image, zone, 10).pixel(30, 20), qRgb(0, 0, 0));
}

// Both images use the same zone and sigma, so forgetting by zone alone would also lose the second
// one's blur.
TEST(ZoneFloutee, OublieeAvecSonImageSeulement) {
  const QImage image = imageUnie(120, 80, Qt::white);
  const QImage autre = imageUnie(120, 80, Qt::black);
  const ZoneFloue zone{QRect(10, 10, 60, 40), 10};
  zoneFloutee(image, zone.zone, zone.sigma);
  zoneFloutee(autre, zone.zone, zone.sigma);
  oublierFlous(image);
  EXPECT_FALSE(zoneFlouteePrete(image, zone));
  EXPECT_TRUE(zoneFlouteePrete(autre, zone));
}

TEST(CacheImages, OublieLaMoinsRecemmentUtilisee) {
  const QImage petite = imageUnie(10, 10);
  // The budget is in bytes and holds exactly two of these images.
  CacheImages<int> cache(2 * petite.sizeInBytes());
  int fabriquees = 0;
  // The maker runs only on a miss, so the counter shows which requests were served from the cache.
  const auto obtenir = [&](int cle) {
    cache.obtenir(cle, [&] {
      ++fabriquees;
      return petite.copy();
    });
  };
  obtenir(1);
  obtenir(2);
  // A hit, but it also makes 1 more recent than 2, which decides what the next insertion drops.
  obtenir(1);
  EXPECT_EQ(fabriquees, 2);
  obtenir(3);  // over the budget: 2 was used least recently
  obtenir(1);
  EXPECT_EQ(fabriquees, 3);
  obtenir(2);
  EXPECT_EQ(fabriquees, 4);
}

}  // namespace
}  // namespace quillax::annotations
