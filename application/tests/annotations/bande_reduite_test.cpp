// The reduced copy of a tall page made band by band, the shadow made for a window of it, and
// the halvings and blur previews made from the zone they need only.
#include "annotations/bande_reduite.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <cstdlib>

#include "annotations/apercu_flou.hpp"
#include "annotations/flou.hpp"
#include "annotations/masque.hpp"

namespace quillax::annotations {
namespace {

// Different in every pixel and channel, with sharp edges that averaging cannot hide.
QImage motif(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x)
      image.setPixel(x, y, qRgb((x * 7 + y) % 256, (y * 13) % 256, ((x / 5 + y / 3) % 2) * 230));
  return image;
}

double ecartMoyen(const QImage& a, const QImage& b) {
  double somme = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      somme += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) + std::abs(qBlue(p) - qBlue(q));
    }
  return somme / (3.0 * a.width() * a.height());
}

TEST(BandeReduite, LesBandesSeJoignentSansCouture) {
  struct Cas {
    QSize image, taille;
    std::vector<int> coupes;
  };
  const Cas cas[] = {
      {{300, 900}, {177, 531}, {0, 1, 100, 256, 257, 531}},  // a scale of 0.59, as at 1200 px wide
      {{300, 900}, {296, 888}, {0, 256, 512, 888}},          // close to 1, as at 1920 px wide
      {{97, 301}, {31, 97}, {0, 33, 34, 97}},                // odd sizes, each row a third of a pixel
  };
  for (const Cas& c : cas) {
    const QImage image = motif(c.image.width(), c.image.height());
    const QImage entiere = bandeReduite(image, c.taille, 0, c.taille.height());
    ASSERT_EQ(entiere.size(), c.taille);
    QImage jointe(c.taille, QImage::Format_ARGB32_Premultiplied);
    QPainter canvas(&jointe);
    canvas.setCompositionMode(QPainter::CompositionMode_Source);
    for (std::size_t i = 0; i + 1 < c.coupes.size(); ++i) {
      const QImage bande = bandeReduite(image, c.taille, c.coupes[i], c.coupes[i + 1]);
      ASSERT_EQ(bande.height(), c.coupes[i + 1] - c.coupes[i]);
      canvas.drawImage(0, c.coupes[i], bande);
    }
    canvas.end();
    EXPECT_EQ(jointe, entiere) << c.taille.width() << "x" << c.taille.height();
    // The same area average as Qt's smooth scaling, give or take its rounding.
    EXPECT_LT(ecartMoyen(entiere, image.scaled(c.taille, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)), 1.5);
  }
}

TEST(BandeReduite, ChaquePixelEstLaMoyenneDeCeQuIlCouvre) {
  // Three columns to two: each takes two thirds of its nearest source pixel.
  QImage image(3, 1, QImage::Format_RGB32);
  image.setPixel(0, 0, qRgb(0, 0, 0));
  image.setPixel(1, 0, qRgb(90, 90, 90));
  image.setPixel(2, 0, qRgb(180, 180, 180));
  const QImage bande = bandeReduite(image, {2, 1}, 0, 1);
  EXPECT_EQ(qRed(bande.pixel(0, 0)), 30);
  EXPECT_EQ(qRed(bande.pixel(1, 0)), 150);
  // Rows outside the reduced height give nothing.
  EXPECT_TRUE(bandeReduite(image, {2, 1}, 1, 5).isNull());
}

TEST(BandeReduite, LeFormatDeLImageNeChangeRien) {
  const QImage opaque = motif(120, 200);
  QImage transparente = opaque.convertToFormat(QImage::Format_ARGB32);
  for (int y = 0; y < transparente.height(); ++y)
    for (int x = 0; x < transparente.width(); ++x)
      transparente.setPixel(x, y, (transparente.pixel(x, y) & 0x00FFFFFF) | (uint((x + y) % 256) << 24));
  const QSize taille(70, 117);
  EXPECT_EQ(bandeReduite(opaque.convertToFormat(QImage::Format_RGB888), taille, 10, 60),
            bandeReduite(opaque, taille, 10, 60));
  // Transparent pixels are averaged premultiplied: a clear pixel brings no colour.
  EXPECT_EQ(bandeReduite(transparente, taille, 10, 60),
            bandeReduite(transparente.convertToFormat(QImage::Format_ARGB32_Premultiplied), taille, 10, 60));
}

TEST(OmbreRectangle, UneFenetreDonneLesMemesPixelsQueLOmbreEntiere) {
  const QSizeF taille(300.5, 1200);
  const double sigma = 14;
  const QColor couleur = QColor::fromRgbF(0, 0, 0, 0.18f);
  const QImage entiere = ombreRectangle(taille, sigma, couleur);
  for (const QRect fenetre : {QRect(0, 0, 50, 60), QRect(100, 500, 120, 256), QRect(-20, 1180, 400, 200),
                              QRect(entiere.width() - 10, 30, 50, 10)}) {
    const QImage morceau = ombreRectangle(taille, sigma, couleur, fenetre);
    const QRect dedans = fenetre & entiere.rect();
    ASSERT_EQ(morceau.size(), dedans.size());
    EXPECT_EQ(morceau, entiere.copy(dedans)) << fenetre.x() << "," << fenetre.y();
  }
  EXPECT_TRUE(ombreRectangle(taille, sigma, couleur, QRect(-100, -100, 50, 50)).isNull());
}

TEST(ReduiteAuMoins, LaPlusPetiteMoitieQuiCouvreLaTaille) {
  struct Cas {
    QSize image, taille, attendue;
  };
  const Cas cas[] = {
      {{1000, 600}, {400, 200}, {500, 300}},
      {{1000, 600}, {250, 150}, {250, 150}},
      {{1000, 600}, {249, 140}, {250, 150}},
      {{1000, 600}, {600, 300}, {0, 0}},  // even one halving is too small: nothing
      {{1001, 601}, {125, 75}, {125, 75}},
  };
  for (const Cas& c : cas) {
    EXPECT_EQ(reduiteAuMoins(motif(c.image.width(), c.image.height()), c.taille).size(), c.attendue)
        << c.taille.width() << "x" << c.taille.height();
  }
}

TEST(ApercuFlou, LesMemesPixelsQuelQueSoitLeFormatDeLImage) {
  const QImage image = motif(900, 700);
  const ApercuFlou rgb32(image);
  const ApercuFlou rgb888(image.convertToFormat(QImage::Format_RGB888));
  for (const QRectF rect : {QRectF(100, 100, 140, 140), QRectF(33, 57, 700, 500)}) {
    QImage a(image.size(), QImage::Format_ARGB32_Premultiplied);
    QImage b = a;
    a.fill(Qt::transparent);
    b.fill(Qt::transparent);
    QPainter pa(&a);
    rgb32.peindre(pa, rect, sigmaMasque(rect));
    pa.end();
    QPainter pb(&b);
    rgb888.peindre(pb, rect, sigmaMasque(rect));
    pb.end();
    EXPECT_EQ(a, b) << rect.width();
    EXPECT_NE(a.pixel(rect.center().toPoint()), 0u) << "l'aperçu est peint";
  }
}

}  // namespace
}  // namespace quillax::annotations
