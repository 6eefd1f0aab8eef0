/*
 * Flattens annotations onto small synthetic images and checks the resulting pixels against
 * geometry or colour arithmetic worked out by hand. Most cases go through one helper that draws a
 * single object; the others build a list to check stacking or output size. The background is
 * chosen so that one effect stands out: plain white to measure ink, a vertical edge to measure a
 * blur, noise to catch a pixel that is wrong anywhere. Pixelated masks also need the reduced copy
 * made from the same image, and fall back to a blur without it.
 */
#include "annotations/rendu.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "annotations/crayon.hpp"
#include "annotations/flou.hpp"
#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/texte.hpp"
#include "impression.hpp"
#include "pixels.hpp"

namespace quillax::annotations {
namespace {

using namespace essai;

constexpr QRgb noir = 0xFF000000u;

// The default is a null image, which means that no reduced copy exists; tests of pixelation pass
// one explicitly.
QImage dessiner(const QImage& image, std::unique_ptr<Annotation> objet,
                const QImage& imagePixelisee = {}) {
  return aplatir(image, liste(std::move(objet)), imagePixelisee);
}

// The two ends are √(0.5² + 0.5²) ≈ 0.71 pixel apart. The same segment is drawn with and without a
// head, so the length alone cannot explain the difference.
TEST(Fleche, SousUnPixelRienNEstDessineMaisUneLigneLEst) {
  const QImage blanche = imageUnie(40, 40);
  EXPECT_EQ(
      dessiner(blanche, std::make_unique<Ligne>(QPointF(10, 10), QPointF(10.5, 10.5), true, noir)),
      blanche);
  EXPECT_NE(
      dessiner(blanche, std::make_unique<Ligne>(QPointF(10, 10), QPointF(10.5, 10.5), false, noir)),
      blanche);
}

// An arrow along y = 100 up to x = 220: its head is what sticks out of the shaft's band.
TEST(Fleche, LongueurEtLargeurDeLaTete) {
  // The lengths are four times the width, held between 12 and 60: 2 gives 8, raised to 12; 6 gives
  // 24; 20 gives 80, lowered to 60.
  const struct {
    double epaisseur;
    double longueur;
  } cas[] = {{2, 12}, {6, 24}, {20, 60}, {3, 12}, {12.5, 50}};
  for (const auto& c : cas) {
    const QImage image = dessiner(
        imageUnie(260, 200),
        std::make_unique<Ligne>(QPointF(20, 100), QPointF(220, 100), true, noir, c.epaisseur));
    int debutTete = 260;
    double largeur = 0;
    for (int x = 0; x < 260; ++x) {
      double colonne = 0;
      for (int y = 0; y < 200; ++y) {
        colonne += encre(image.pixel(x, y));
        // The extra pixel keeps the shaft's antialiased rim out. For a width of 6, rows whose
        // centre is more than 4 from y = 100 count, and the first column with ink there is the
        // back of the head.
        if (std::abs(y + 0.5 - 100) > c.epaisseur / 2 + 1 && encre(image.pixel(x, y)) > 0.5) {
          debutTete = std::min(debutTete, x);
        }
      }
      // The ink summed down a column is the arrow's height there, so the largest sum is the head
      // at its widest: 0.9 × 24 = 21.6 for a width of 6.
      largeur = std::max(largeur, colonne);
    }
    EXPECT_NEAR(220 - debutTete, c.longueur, 1.5) << "épaisseur " << c.epaisseur;
    EXPECT_NEAR(largeur, 0.9 * c.longueur, 1.5) << "épaisseur " << c.epaisseur;
  }
}

TEST(Crayon, UnSeulPointEstUnDisqueDeLEpaisseur) {
  const QImage image =
      dessiner(imageUnie(100, 100), std::make_unique<Crayon>(QList<QPointF>{{50, 50}}, noir, 10));
  double ligne = 0;
  double colonne = 0;
  for (int i = 0; i < 100; ++i) {
    // Row 50 has its centre half a pixel off the disc's, where the chord is still 2 × √(25 − 0.25)
    // ≈ 9.95.
    ligne += encre(image.pixel(i, 50));
    colonne += encre(image.pixel(50, i));
  }
  EXPECT_NEAR(ligne, 10, 1);
  EXPECT_NEAR(colonne, 10, 1);
}

TEST(Rectangle, CoinsArrondisDuRayonDeLEpaisseur) {
  // Stroke 8 centred on the edge x = 20: it covers 16 … 24. A square corner would also cover
  // (17, 17); a corner of radius 8 leaves it, its outer arc 12 from (28, 28).
  const QImage image = dessiner(
      imageUnie(140, 100),
      std::make_unique<Forme>(QRectF(20, 20, 100, 60), QStringLiteral("rectangle"), noir, 8));
  EXPECT_GT(encre(image.pixel(17, 50)), 0.9);
  EXPECT_GT(encre(image.pixel(50, 17)), 0.9);
  // The centre of this pixel is 10.5 × √2 ≈ 14.8 from (28, 28), beyond the outer arc of 12. That
  // of (21, 21) is 6.5 × √2 ≈ 9.2 away, between the inner arc of 4 and the outer one.
  EXPECT_LT(encre(image.pixel(17, 17)), 0.1);
  EXPECT_GT(encre(image.pixel(21, 21)), 0.9);
}

TEST(Surligneur, MultiplieAvecLaCouleurA85Centiemes) {
  const QImage bruitee = imageBruitee(64, 48);
  // White multiplies to nothing, whatever the alpha written in the colour.
  for (const QRgb blanc : {0xFFFFFFFFu, 0x00FFFFFFu}) {
    // The rectangle overflows the image on all four sides, so the loop can hold the border pixels
    // to the same rule.
    const QImage image = dessiner(
        bruitee,
        std::make_unique<Forme>(QRectF(-5, -5, 80, 60), QStringLiteral("surligneur"), blanc));
    for (int y = 0; y < 48; ++y) {
      for (int x = 0; x < 64; ++x) {
        const QRgb avant = bruitee.pixel(x, y);
        const QRgb apres = image.pixel(x, y);
        ASSERT_NEAR(qRed(apres), qRed(avant), 1) << x << ", " << y;
        ASSERT_NEAR(qGreen(apres), qGreen(avant), 1) << x << ", " << y;
        ASSERT_NEAR(qBlue(apres), qBlue(avant), 1) << x << ", " << y;
      }
    }
  }
  // Red over white: 0.85 of red plus 0.15 of white, the colour's own alpha (0) ignored.
  const QImage rouge = dessiner(
      imageUnie(20, 20),
      std::make_unique<Forme>(QRectF(2, 2, 16, 16), QStringLiteral("surligneur"), 0x00FF0000u));
  EXPECT_EQ(qRed(rouge.pixel(10, 10)), 255);
  // The red has no green, so what remains is the white's share: 0.15 × 255 = 38.25.
  EXPECT_NEAR(qGreen(rouge.pixel(10, 10)), 38, 1);
  EXPECT_NEAR(qBlue(rouge.pixel(10, 10)), 38, 1);
  EXPECT_EQ(rouge.pixel(1, 1), qRgb(255, 255, 255));
}

TEST(Masque, TropEtroitOuTropBasNeDessineRien) {
  const QImage image = imageBord(120, 120, 60);
  // The third width is negative but still under 2 pixels in absolute value. The edge at x = 60
  // crosses the second mask and is close enough to the others for a blur to change them, so
  // equality means nothing was drawn.
  for (const QRectF rect :
       {QRectF(50, 10, 1.5, 100), QRectF(10, 50, 100, 1.5), QRectF(58, 10, -1.9, 100)}) {
    for (const bool pixel : {false, true}) {
      EXPECT_EQ(dessiner(image, std::make_unique<Masque>(rect, pixel), creerImagePixelisee(image)),
                image)
          << rect.width() << " × " << rect.height();
    }
  }
}

// Masks of the two sizes of the rule "shortest side / 14, at least 10", over a vertical edge in
// their middle.
TEST(Masque, FlouDeSigma10Puis20SelonLaTaille) {
  const struct {
    QRectF rect;
    double sigma;
  } cas[] = {{QRectF(115, 20, 70, 400), 10}, {QRectF(10, 20, 280, 400), 20}};
  // Both masks are centred on the edge: 115 + 70 / 2 and 10 + 280 / 2 are 150. Their shortest
  // sides give 70 / 14 = 5, raised to 10, and 280 / 14 = 20. Two sigmas each way stay inside the
  // mask.
  const QImage image = imageBord(300, 440, 150);
  for (const auto& c : cas) {
    EXPECT_DOUBLE_EQ(sigmaMasque(c.rect), c.sigma);
    const QImage floue = dessiner(image, std::make_unique<Masque>(c.rect, false));
    for (int x = 150 - 2 * int(c.sigma); x < 150 + 2 * int(c.sigma); ++x) {
      ASSERT_NEAR(qRed(floue.pixel(x, 220)), reponseAuBord(x, 150, c.sigma), 1.5)
          << "sigma " << c.sigma << ", x " << x;
    }
    // Outside the mask the image is untouched.
    EXPECT_EQ(floue.pixel(int(c.rect.left()) - 1, 220), noir);
    EXPECT_EQ(floue.pixel(149, 10), noir);
  }
}

TEST(Masque, FloueLImageBruteEtRecouvreLesObjetsDessous) {
  // A uniform image stays uniform up to the mask's edges and the image's: edges repeat.
  const QImage grise = imageUnie(100, 80, QColor(90, 90, 90));
  // The mask hides the black rectangle entirely, stroke included, and overflows the image to the
  // right and below. Had the blur read the drawing instead of the raw image, black would have
  // spread into the grey.
  ListeAnnotations objets =
      liste(std::make_unique<Forme>(QRectF(30, 30, 20, 20), QStringLiteral("rectangle"), noir, 6),
            std::make_unique<Masque>(QRectF(20, 20, 100, 80), false));
  EXPECT_EQ(aplatir(grise, objets, {}), aplatir(grise, liste(), {}));
}

TEST(Masque, PixelisationSansCopieReduiteEstUnFlou) {
  const QImage image = imageBruitee(90, 70);
  const QRectF rect(10, 12, 50, 40);
  EXPECT_EQ(dessiner(image, std::make_unique<Masque>(rect, true)),
            dessiner(image, std::make_unique<Masque>(rect, false)));
}

TEST(Masque, PixelisationEnCarresDe16CommeLaCopieReduite) {
  const QImage image = imageBruitee(1000, 601);
  const QImage reduite = creerImagePixelisee(image);
  ASSERT_EQ(reduite.size(), QSize(63, 38));
  // Aligned on the cells, and not: blocks follow the image's 16-pixel grid either way.
  for (const QRectF rect :
       {QRectF(32, 48, 160, 128), QRectF(45, 70.3, 101, 90), QRectF(900, 500, 100, 101)}) {
    const QImage pixelisee = dessiner(image, std::make_unique<Masque>(rect, true), reduite);
    for (int y = 0; y < 601; ++y) {
      for (int x = 0; x < 1000; ++x) {
        // A pixel belongs to the mask when its centre does: with a top at 70.3, row 70 is in, its
        // centre being 70.5, while row 160 is out because the bottom is at 160.3.
        const bool dedans = rect.contains(QPointF(x + 0.5, y + 0.5));
        const QRgb attendu = dedans ? reduite.pixel(x / 16, y / 16) : image.pixel(x, y);
        ASSERT_EQ(pixelisee.pixel(x, y), attendu)
            << x << ", " << y << (dedans ? " dedans" : " dehors");
      }
    }
  }
}

TEST(ImagePixelisee, UnPixelParCelluleArrondiAuDessus) {
  const struct {
    QSize image;
    QSize attendue;
  } cas[] = {
      {{1000, 601}, {63, 38}}, {{10, 10}, {1, 1}}, {{16, 17}, {1, 2}}, {{2880, 1800}, {180, 113}}};
  for (const auto& c : cas) {
    EXPECT_EQ(creerImagePixelisee(imageUnie(c.image.width(), c.image.height())).size(), c.attendue);
  }
  // Each reduced pixel stands for its cell.
  const QImage unie = imageUnie(33, 20, QColor(10, 200, 30));
  // The copy is 3 × 2, and its last pixel stands for a cell cut to 1 column and 4 rows. Averaging
  // over a full 16 × 16 cell would mix in pixels that do not exist and change the colour.
  const QImage reduite = creerImagePixelisee(unie);
  EXPECT_EQ(reduite.pixel(2, 1), qRgb(10, 200, 30));
}

// The label's ink, white over a dark disc, centred on the marker.
TEST(Numero, EtiquetteCentreeSurLeDisque) {
  for (const qint64 n : {1, 12, 99}) {
    const QImage image = dessiner(
        imageUnie(200, 200), std::make_unique<Numero>(QPointF(100.5, 90.5), n, 30, 0xFF000080u));
    int gauche = 200, droite = -1, haut = 200, bas = -1;
    for (int y = 60; y < 121; ++y) {
      for (int x = 70; x < 131; ++x) {
        // Staying 4 pixels inside the disc's radius of 30 keeps the white background out. The
        // disc's colour has no green, so a strong green there is label ink.
        const bool surLeDisque = std::hypot(x + 0.5 - 100.5, y + 0.5 - 90.5) < 26;
        if (surLeDisque && qGreen(image.pixel(x, y)) > 128) {
          gauche = std::min(gauche, x);
          droite = std::max(droite, x);
          haut = std::min(haut, y);
          bas = std::max(bas, y);
        }
      }
    }
    ASSERT_GE(droite, gauche) << n;
    // The 1 turns pixel indices into a span: ink from column 95 to 105 covers 95 … 106, whose
    // middle is 100.5.
    EXPECT_NEAR((gauche + droite + 1) / 2.0, 100.5, 1.5) << n;
    EXPECT_NEAR((haut + bas + 1) / 2.0, 90.5, 1.5) << n;
  }
}

TEST(Numero, OmbrePorteeVersLeBas) {
  const QImage image = dessiner(imageUnie(200, 200),
                                std::make_unique<Numero>(QPointF(100, 100), 1, 30, 0xFF000080u));
  // 4 pixels beyond the disc, below and above.
  const QRgb dessous = image.pixel(100, 134);
  const QRgb dessus = image.pixel(100, 65);
  EXPECT_LT(qGray(dessous), qGray(dessus));
  EXPECT_LT(qGray(dessous), 250);
  EXPECT_EQ(image.pixel(100, 170), qRgb(255, 255, 255));
}

TEST(Texte, OmbreNoireAutourDuTexte) {
  // White on white: only the shadow shows, around the glyphs and within a blur's reach.
  const Texte texte(QPointF(30, 40), QStringLiteral("Quillax"), 28, 0xFFFFFFFFu);
  const QImage image = dessiner(imageUnie(260, 120), std::make_unique<Texte>(texte));
  // The blur radius is an eighth of the text size, 28 / 8 = 3.5. One more pixel allows for
  // antialiasing, and beyond that the image must be exactly white.
  const double portee = porteeFlou(sigmaDepuisRayon(28.0 / 8)) + 1;
  const QRectF atteinte = texte.bornes().adjusted(-portee, -portee, portee, portee);
  double sombre = 0;
  for (int y = 0; y < 120; ++y) {
    for (int x = 0; x < 260; ++x) {
      const double e = encre(image.pixel(x, y));
      if (!atteinte.contains(QPointF(x + 0.5, y + 0.5))) {
        ASSERT_EQ(e, 0) << x << ", " << y;
      }
      sombre = std::max(sombre, e);
    }
  }
  EXPECT_GT(sombre, 0.2);
  EXPECT_LE(sombre, 0.56);
}

TEST(Aplatir, ALaTailleExacteDeLImageBrute) {
  const QImage image = imageUnie(2880, 1800, QColor(20, 40, 60));
  // Both objects overflow the image, which must neither grow nor shift them. The line's ends
  // average to (1440, 900), the image's centre, and the rectangle's left stroke covers x = 2798 …
  // 2802, so the probes below would miss if anything moved.
  const ListeAnnotations objets = liste(
      std::make_unique<Forme>(QRectF(2800, 1700, 100, 200), QStringLiteral("rectangle"), noir, 4),
      std::make_unique<Ligne>(QPointF(-160, -100), QPointF(3040, 1900), false, 0xFFFF0000u, 4));
  const QImage plate = aplatir(image, objets, creerImagePixelisee(image));
  EXPECT_EQ(plate.size(), QSize(2880, 1800));
  EXPECT_EQ(plate.pixel(2800, 1720), noir);
  EXPECT_EQ(plate.pixel(1440, 900), qRgb(255, 0, 0));
  EXPECT_EQ(plate.pixel(100, 1700), qRgb(20, 40, 60));
}

}  // namespace
}  // namespace quillax::annotations
