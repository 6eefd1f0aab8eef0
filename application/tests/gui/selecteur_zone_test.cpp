// The area selector: conversion and label placement as tables, its frames on pixels (the
// direct way and the blitted copies alike, whole and repainted in part), and the screen driven
// by mouse and key events on the page stack.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThreadPool>
#include <QWindow>
#include <functional>
#include <QTest>
#include <cmath>
#include <optional>

#include "ecrans/selecteur_zone/peintre_selecteur.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "moteur/pixels_partages.hpp"
#include "navigation/navigateur.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

using test::attendre;

// ---------------------------------------------------------------------------------------------
// Pictures and pixels

QImage imageUnie(int largeur, int hauteur, QColor couleur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  image.fill(couleur);
  return image;
}

// Four quarters of different colours, so that a misplaced blit shows.
QImage imageQuartiers(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_RGB32);
  for (int y = 0; y < hauteur; ++y)
    for (int x = 0; x < largeur; ++x) {
      // For a width of 400, column 199 is still left and 200 already right. The quarters are light
      // grey at the top left, green at the top right, blue at the bottom left and red at the
      // bottom right; later tests name these colours.
      const bool droite = x >= largeur / 2;
      const bool bas = y >= hauteur / 2;
      image.setPixel(x, y, droite ? (bas ? qRgb(200, 40, 40) : qRgb(40, 200, 40)) : (bas ? qRgb(40, 40, 200) : qRgb(220, 220, 220)));
    }
  return image;
}

// PNG loses nothing, so tests can compare the decoded picture with the original pixel by pixel.
QByteArray png(const QImage& image) {
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

// One frame of `peintre` on a surface of `surface` logical pixels at `ratio`.
QImage rendu(const PeintreSelecteur& peintre, QSize surface, qreal ratio, const QRegion* clip = nullptr,
             QImage fond = {}) {
  // Without `fond` the frame starts out magenta, so any pixel the painter leaves untouched stands
  // out. With `fond` the new frame is painted over the earlier one, as a window does when it
  // repaints in part.
  QImage image = fond.isNull() ? QImage(surface * ratio, QImage::Format_ARGB32_Premultiplied) : fond;
  if (fond.isNull()) image.fill(Qt::magenta);
  // Set before the painter is created, so that drawing is in logical pixels while the image itself
  // has `surface * ratio` device pixels.
  image.setDevicePixelRatio(ratio);
  QPainter canvas(&image);
  // The region is given twice: as the canvas clip, which keeps everything outside as it was, and
  // as an argument telling the painter what to redraw. An empty region is passed for a whole
  // frame.
  if (clip) canvas.setClipRegion(*clip);
  peintre.paint(canvas, QSizeF(surface), clip ? *clip : QRegion());
  return image;
}

// The largest difference of one channel between two images of the same size.
int ecartMax(const QImage& a, const QImage& b, QPoint* ou = nullptr) {
  // `b` has to be at least as large as `a`, whose size drives the loops. Alpha is ignored. `ou`
  // receives the first place where the largest difference occurs and is left alone when the images
  // are equal.
  int ecart = 0;
  for (int y = 0; y < a.height(); ++y)
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      const int e = std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))});
      if (e > ecart) {
        ecart = e;
        if (ou) *ou = QPoint(x, y);
      }
    }
  return ecart;
}

// Black laid over a channel at alpha 107 of 255, about 42 %: 200 becomes 200 * 148 / 255 = 116,
// and 100 becomes 58.
int ombre(int canal) { return static_cast<int>(std::lround(canal * (1 - 107 / 255.0))); }

// Whether `pixel` is `attendue` within `tolerance` on every channel.
::testing::AssertionResult proche(QRgb pixel, QRgb attendue, int tolerance = 2) {
  // The worst channel decides. Returning an `AssertionResult` lets a failure name both colours
  // instead of printing "false".
  const int e = std::max({std::abs(qRed(pixel) - qRed(attendue)), std::abs(qGreen(pixel) - qGreen(attendue)),
                          std::abs(qBlue(pixel) - qBlue(attendue))});
  if (e <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << QColor(pixel).name().toStdString() << " au lieu de "
                                       << QColor(attendue).name().toStdString();
}

QRgb ombree(QRgb pixel) { return qRgb(ombre(qRed(pixel)), ombre(qGreen(pixel)), ombre(qBlue(pixel))); }

// ---------------------------------------------------------------------------------------------
// Conversion

TEST(SelecteurZoneConversion, Tables) {
  // The scale is the smaller of the two side ratios, so the whole picture fits, and the rest is
  // split evenly. For 800 × 800 on 1000 × 500: min(1.25, 0.625) = 0.625, the picture is 500 wide,
  // and the left band is (1000 - 500) / 2 = 250.
  const struct {
    const char* cas;
    QSizeF surface, image;
    double echelle;
    QPointF origine;
  } cas[] = {
      {"même taille", {800, 600}, {800, 600}, 1, {0, 0}},
      {"double densité", {800, 600}, {1600, 1200}, 0.5, {0, 0}},
      {"bandes à gauche et à droite", {1000, 500}, {800, 800}, 0.625, {250, 0}},
      {"bandes en haut et en bas", {1000, 1000}, {2000, 1000}, 0.5, {0, 250}},
      {"image plus petite, agrandie", {800, 600}, {400, 200}, 2, {0, 100}},
  };
  for (const auto& c : cas) {
    const double s = _echelle(c.surface, c.image);
    EXPECT_DOUBLE_EQ(s, c.echelle) << c.cas;
    EXPECT_EQ(_origine(c.surface, c.image, s), c.origine) << c.cas;
    EXPECT_LE(c.image.width() * s, c.surface.width() + 1e-9) << c.cas;
    EXPECT_LE(c.image.height() * s, c.surface.height() + 1e-9) << c.cas;
  }
}

TEST(SelecteurZoneConversion, VersImageEtBornes) {
  // A view point has the origin taken off, is divided by the scale, then brought into the picture.
  // With bands of 250 and scale 0.625, (500, 125) gives 250 / 0.625 = 400 and 125 / 0.625 = 200,
  // while x = 100 gives -240, brought to 0.
  const struct {
    const char* cas;
    QSizeF surface, image;
    QPointF vue, attendu;
  } cas[] = {
      {"coin haut gauche", {800, 600}, {800, 600}, {0, 0}, {0, 0}},
      {"milieu en double densité", {800, 600}, {1600, 1200}, {400, 300}, {800, 600}},
      {"bande gauche: bord de l'image", {1000, 500}, {800, 800}, {100, 250}, {0, 400}},
      {"bande droite: bord de l'image", {1000, 500}, {800, 800}, {900, 250}, {800, 400}},
      {"dans l'image avec bandes", {1000, 500}, {800, 800}, {500, 125}, {400, 200}},
      {"bande haute", {1000, 1000}, {2000, 1000}, {500, 100}, {1000, 0}},
      {"bande basse", {1000, 1000}, {2000, 1000}, {500, 900}, {1000, 1000}},
      {"hors de la surface", {800, 600}, {800, 600}, {-50, 9000}, {0, 600}},
      {"fractions", {800, 600}, {1600, 1200}, {10.25, 20.75}, {20.5, 41.5}},
  };
  for (const auto& c : cas) EXPECT_EQ(versImage(c.vue, c.surface, c.image), c.attendu) << c.cas;
}

TEST(SelecteurZoneConversion, ZoneImage) {
  const QSizeF surface(800, 600), image(1600, 1200);
  EXPECT_EQ(_zoneImage(surface, std::nullopt, QPointF(1, 1), QPointF(9, 9)), std::nullopt) << "sans image";
  EXPECT_EQ(_zoneImage(surface, image, std::nullopt, QPointF(9, 9)), std::nullopt) << "sans début";
  EXPECT_EQ(_zoneImage(surface, image, QPointF(1, 1), std::nullopt), std::nullopt) << "sans fin";
  // The scale is 0.5, so view lengths double. The two ends may come in any order: the three drags
  // below share the same corners and have to give one same rectangle of positive size.
  const QRectF aller = *_zoneImage(surface, image, QPointF(100, 100), QPointF(200, 150));
  EXPECT_EQ(aller, QRectF(200, 200, 200, 100)) << "100 × 50 logiques donnent 200 × 100 pixels";
  EXPECT_EQ(*_zoneImage(surface, image, QPointF(200, 150), QPointF(100, 100)), aller) << "tracé à rebours";
  EXPECT_EQ(*_zoneImage(surface, image, QPointF(200, 100), QPointF(100, 150)), aller) << "en diagonale montante";
  // Each end is brought into the picture separately, so a drag that leaves the surface on both
  // sides covers the whole picture.
  EXPECT_EQ(*_zoneImage(surface, image, QPointF(-30, -30), QPointF(900, 700)), QRectF(0, 0, 1600, 1200))
      << "ramenée dans l'image";

  // Both sides have to reach 4 picture pixels: 3.9 by 400 is refused in spite of its length, and
  // so is a missing zone.
  EXPECT_TRUE(_zoneSuffisante(QRectF(0, 0, 4, 4)));
  EXPECT_FALSE(_zoneSuffisante(QRectF(0, 0, 3.9, 400)));
  EXPECT_FALSE(_zoneSuffisante(QRectF(0, 0, 300, 3)));
  EXPECT_FALSE(_zoneSuffisante(std::nullopt));
}

TEST(SelecteurZoneEtiquette, Texte) {
  EXPECT_EQ(_texteEtiquette(QRectF(150, 150, 700, 450)), "700 x 450");
  // 2.5 becomes 3 and 3.49 becomes 3; rounding halves to the nearest even number would have shown
  // 2 for the first.
  EXPECT_EQ(_texteEtiquette(QRectF(0, 0, 2.5, 3.49)), "3 x 3") << "moitiés arrondies loin de zéro";
  EXPECT_EQ(_texteEtiquette(QRectF(0, 0, 1599.5, 0.5)), "1600 x 1");
}

TEST(SelecteurZoneEtiquette, Placement) {
  // The label goes 8 below the selection if its 16 of height still fit. A bottom of 576 gives 584
  // to 600, which just fits, and is then brought up to 600 - 16 - 10 = 574. A bottom of 590 would
  // end at 614, so the label goes above, at 400 - 28 = 372. Across, it stays between 4 and 800 -
  // 70 - 16 = 714.
  const QSizeF surface(800, 600), texte(70, 16);
  const struct {
    const char* cas;
    QRectF selection;
    QPointF attendu;
  } cas[] = {
      {"sous la sélection", {100, 100, 200, 100}, {100, 208}},
      {"tient sous elle, mais bornée à H − th − 10", {100, 100, 200, 476}, {100, 574}},
      {"près du bas: au-dessus", {100, 400, 200, 190}, {100, 372}},
      {"au bas de la surface: au-dessus", {100, 300, 200, 300}, {100, 272}},
      {"près du bord droit: reste dedans", {760, 100, 30, 50}, {714, 158}},
      {"à gauche hors de la surface", {-20, 100, 30, 50}, {4, 158}},
      {"haute comme la surface: bornée en haut", {100, 0, 200, 600}, {100, 4}},
      {"au coin bas droit: au-dessus", {700, 560, 100, 40}, {700, 532}},
      {"plus à droite encore", {750, 560, 50, 40}, {714, 532}},
  };
  for (const auto& c : cas) EXPECT_EQ(_placeEtiquette(c.selection, texte, surface), c.attendu) << c.cas;
  // The plate is the text grown by 6 on each side and by 3 above and below.
  EXPECT_EQ(_plaqueEtiquette(QPointF(100, 208), texte), QRectF(94, 205, 82, 22));
  // The instruction's plate adds 28 to the width and 14 to the height of its text, starts at 18
  // from the top and is centred: (800 - 328) / 2 = 236.
  EXPECT_EQ(_plaqueConsigne(QSizeF(300, 17), surface), QRectF(236, 18, 328, 31));
}

// ---------------------------------------------------------------------------------------------
// Frames on pixels

struct Cadre {
  QImage image;
  PeintreSelecteur peintre;
  ApercuSelecteur apercu;
  // The painter points at the `image` member of this same object, so a `Cadre` must stay where it
  // was built: in a copy, the painter would still point at the first one's picture.
  Cadre(QImage i) : image(std::move(i)) { peintre.image = &image; }
  // The painter keeps the drag in view coordinates and the zone in picture pixels as separate
  // fields, and both have to be set together. `surface` has to be the one later given to `rendu`.
  void choisir(QPointF debut, QPointF fin, QSizeF surface) {
    peintre.debut = debut;
    peintre.fin = fin;
    peintre.zone = _zoneImage(surface, QSizeF(image.size()), debut, fin);
  }
};

TEST(PeintreSelecteur, NoirAvantLImage) {
  PeintreSelecteur peintre;
  // A surface of 40 × 30 at ratio 2 has 80 × 60 device pixels, so (79, 59) is the last one. Black
  // in both corners also shows that the magenta ground has been covered.
  const QImage ecran = rendu(peintre, QSize(40, 30), 2);
  EXPECT_TRUE(proche(ecran.pixel(0, 0), qRgb(0, 0, 0), 0));
  EXPECT_TRUE(proche(ecran.pixel(79, 59), qRgb(0, 0, 0), 0));
}

// The direct frame, on a 400 × 300 surface over a 400 × 200 picture (bands of 50 above and
// below), drawn the direct way and from the copies, at ratios 1 and 2.
TEST(PeintreSelecteur, OmbreSelectionContoursEtiquette) {
  const QSize surface(400, 300);
  for (const qreal ratio : {1.0, 2.0}) {
    for (const bool copies : {false, true}) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << (copies ? ", copies" : ", dessin direct"));
      Cadre cadre(imageUnie(400, 200, QColor(200, 160, 120)));
      if (copies) {
        // The copies are made for one placement in device pixels, which depends on the ratio, so
        // they are prepared anew in each round.
        cadre.apercu = ApercuSelecteur::preparer(cadre.image, _placementAppareil(QSizeF(surface), cadre.image.size(), ratio));
        cadre.peintre.apercu = &cadre.apercu;
      }
      cadre.choisir(QPointF(100, 100), QPointF(300, 200), QSizeF(surface));
      // The picture starts 50 below the top of the surface, so the view's y of 100 is row 50 of
      // the picture; the scale is 1.
      ASSERT_EQ(cadre.peintre.zone, QRectF(100, 50, 200, 100));
      const QImage ecran = rendu(cadre.peintre, surface, ratio);
      // Takes logical coordinates and cuts down to the device pixel that holds them.
      const auto px = [&](double x, double y) { return ecran.pixel(int(x * ratio), int(y * ratio)); };
      const QRgb image = qRgb(200, 160, 120);
      EXPECT_TRUE(proche(px(150, 150), image, 0)) << "image intacte dans la sélection";
      // Sampled between the left edge and the selection, far enough from both outlines and from
      // the label.
      EXPECT_TRUE(proche(px(50, 150), ombree(image))) << "ombre de 42 % autour";
      EXPECT_TRUE(proche(px(350, 70), ombree(image)));
      EXPECT_TRUE(proche(px(200, 20), qRgb(0, 0, 0), 0)) << "bande noire, ombrée: noire";
      EXPECT_TRUE(proche(px(200, 280), qRgb(0, 0, 0), 0));
      // The white outline, 1.4 wide on the edge: at ratio 2 it covers the two device pixels
      // beside the edge, at ratio 1 it covers 70 % of each.
      if (ratio == 2) {
        EXPECT_TRUE(proche(ecran.pixel(199, 300), qRgb(255, 255, 255))) << "contour blanc sur le bord gauche";
        EXPECT_TRUE(proche(ecran.pixel(200, 300), qRgb(255, 255, 255)));
        EXPECT_TRUE(proche(ecran.pixel(400, 199), qRgb(255, 255, 255))) << "contour blanc sur le bord haut";
      } else {
        // The outline runs from 99.3 to 100.7, so it covers 70 % of column 100. In red that is 255
        // * 0.7 + 200 * 0.3 = 238.
        EXPECT_TRUE(proche(px(100, 150), qRgb(int(255 * 0.7 + 200 * 0.3), int(255 * 0.7 + 160 * 0.3), int(255 * 0.7 + 120 * 0.3)), 3))
            << "contour blanc sur le bord gauche";
        EXPECT_TRUE(proche(px(200, 100), qRgb(int(255 * 0.7 + 200 * 0.3), int(255 * 0.7 + 160 * 0.3), int(255 * 0.7 + 120 * 0.3)), 3))
            << "contour blanc sur le bord haut";
      }
      // The blue outline, 1.2 wide on the selection grown by 1.4: at ratio 2 one device pixel
      // lies fully under it.
      if (ratio == 2) {
        // The grown edge lies at 98.6, or 197.2 in device pixels, and the line, 2.4 wide there,
        // runs from 196 to 198.4. Column 196 is therefore fully blue and still clear of the white
        // outline, which starts at 198.6.
        const QRgb bleu = ecran.pixel(int(98.6 * 2) - 1, 300);
        const double a = 0.85;
        const QRgb attendu = qRgb(int(0x2B * a + ombre(200) * (1 - a)), int(0x5F * a + ombre(160) * (1 - a)),
                                  int(0xD9 * a + ombre(120) * (1 - a)));
        // The wide tolerance allows for blending at the edges; the next check makes sure that the
        // colour is really a blue.
        EXPECT_TRUE(proche(bleu, attendu, 40)) << "contour bleu à 85 %";
        EXPECT_GT(qBlue(bleu), qRed(bleu) + 60);
      }
      // The label "200 x 100" below the selection, on its dark plate.
      const std::optional<QRectF> plaque = cadre.peintre.plaqueEtiquette(QSizeF(surface));
      ASSERT_TRUE(plaque);
      // The text starts at the selection's left edge, 100, and 8 below its bottom, 208; the plate
      // reaches 6 further left and 3 higher, hence 94 and 205.
      EXPECT_NEAR(plaque->left(), 94, 1e-9);
      EXPECT_NEAR(plaque->top(), 205, 1e-9);
      // Two pixels in from the left is still in the margin of 6 before the text, so bare plate is
      // read and not a letter.
      EXPECT_TRUE(proche(px(plaque->left() + 2, plaque->center().y()),
                         qRgb(int(0x14 * 0.85 + ombre(200) * 0.15), int(0x16 * 0.85 + ombre(160) * 0.15),
                              int(0x1C * 0.85 + ombre(120) * 0.15)),
                         3))
          << "plaque presque noire à 85 %";
      int blancs = 0;
      // The step is one device pixel at either ratio. The plate itself is far darker than 200, so
      // only the text can be counted.
      for (double y = plaque->top(); y < plaque->bottom(); y += 1 / ratio)
        for (double x = plaque->left(); x < plaque->right(); x += 1 / ratio) blancs += qGray(px(x, y)) > 200;
      EXPECT_GT(blancs, 20) << "le texte blanc de l'étiquette";
      // This point lies where the instruction's plate would be, and in the black band, so any
      // trace of the plate would show.
      EXPECT_TRUE(proche(px(200, 25), qRgb(0, 0, 0), 0)) << "pas de consigne pendant la sélection";
    }
  }
}

TEST(PeintreSelecteur, ViseeEtConsigneSansSelection) {
  const QSize surface(400, 300);
  for (const qreal ratio : {1.0, 2.0}) {
    for (const bool copies : {false, true}) {
      SCOPED_TRACE(testing::Message() << "ratio " << ratio << (copies ? ", copies" : ""));
      Cadre cadre(imageUnie(400, 300, QColor(100, 100, 100)));
      if (copies) {
        cadre.apercu = ApercuSelecteur::preparer(cadre.image, _placementAppareil(QSizeF(surface), cadre.image.size(), ratio));
        cadre.peintre.apercu = &cadre.apercu;
      }
      // The same frame without a pointer serves as a reference, to show that the crosshair lines
      // come from the pointer alone.
      const QImage sansPointeur = rendu(cadre.peintre, surface, ratio);
      cadre.peintre.pointeur = QPointF(120, 200);
      const QImage ecran = rendu(cadre.peintre, surface, ratio);
      const auto px = [&](const QImage& i, double x, double y) { return i.pixel(int(x * ratio), int(y * ratio)); };
      const int fond = ombre(100);
      EXPECT_TRUE(proche(px(ecran, 300, 100), qRgb(fond, fond, fond))) << "tout est ombré";
      // White at 55 % over the shaded ground of 58: 255 * 0.55 + 58 * 0.45 = 166.
      const int visee = static_cast<int>(std::lround(255 * 0.55 + fond * 0.45));
      EXPECT_TRUE(proche(px(ecran, 120, 5), qRgb(visee, visee, visee), 3)) << "ligne verticale jusqu'en haut";
      // 299.6 falls in the last row at both ratios: 299 at ratio 1, and 599.2 cut to 599 at ratio
      // 2.
      EXPECT_TRUE(proche(px(ecran, 120, 299.6), qRgb(visee, visee, visee), 3)) << "jusqu'en bas";
      EXPECT_TRUE(proche(px(ecran, 1, 200), qRgb(visee, visee, visee), 3)) << "ligne horizontale";
      EXPECT_TRUE(proche(px(ecran, 399.6, 200), qRgb(visee, visee, visee), 3));
      EXPECT_TRUE(proche(px(ecran, 123, 100), qRgb(fond, fond, fond))) << "une ligne fine";
      EXPECT_TRUE(proche(px(sansPointeur, 120, 5), qRgb(fond, fond, fond))) << "sans pointeur, pas de visée";
      // The instruction's pill at the top centre: near-black at 75 % over the shade.
      const QColor plaque(int(0x14 * 0.75 + fond * 0.25), int(0x16 * 0.75 + fond * 0.25), int(0x1C * 0.75 + fond * 0.25));
      EXPECT_TRUE(proche(px(ecran, 200, 20), plaque.rgb(), 3)) << "consigne en haut au centre";
      // Row 16 is just above the plate's top at 18, where the ground has to be merely shaded.
      EXPECT_TRUE(proche(px(ecran, 200, 16), qRgb(fond, fond, fond))) << "la plaque commence à 18";
    }
  }
}

// The copies give the direct frame, pixel for pixel within rounding, with bands both ways
// and a picture scaled up or down.
TEST(PeintreSelecteur, CopiesCommeLeDessinDirect) {
  const struct {
    const char* cas;
    QSize surface, image;
    qreal ratio;
  } cas[] = {
      {"double densité 1:1", {200, 100}, {400, 200}, 2},
      {"bandes latérales", {300, 100}, {200, 200}, 1},
      {"bandes en haut et en bas, ratio 2", {200, 200}, {300, 100}, 2},
      {"image agrandie", {400, 300}, {100, 50}, 1},
      {"image réduite, origine fractionnaire", {201, 151}, {300, 300}, 1},
  };
  for (const auto& c : cas) {
    Cadre cadre(imageQuartiers(c.image.width(), c.image.height()));
    // The selection is placed relative to the surface, leaving some shade and some clear picture
    // in each of the cases.
    cadre.choisir(QPointF(30, 20), QPointF(c.surface.width() - 40, c.surface.height() - 30), QSizeF(c.surface));
    const QImage partie = rendu(cadre.peintre, c.surface, c.ratio);
    const PlacementAppareil placement = _placementAppareil(QSizeF(c.surface), cadre.image.size(), c.ratio);
    cadre.apercu = ApercuSelecteur::preparer(cadre.image, placement);
    // Without this check, copies that do not match could go unused and the comparison below would
    // say nothing about them.
    ASSERT_TRUE(cadre.apercu.convient(cadre.image, placement)) << c.cas;
    cadre.peintre.apercu = &cadre.apercu;
    QPoint ou;
    EXPECT_LE(ecartMax(partie, rendu(cadre.peintre, c.surface, c.ratio), &ou), 2)
        << c.cas << " en " << ou.x() << "," << ou.y();
    // The second round draws the state at rest, with crosshair and instruction but no selection,
    // once directly and once from the copies.
    cadre.peintre.debut.reset();
    cadre.peintre.fin.reset();
    cadre.peintre.zone.reset();
    cadre.peintre.pointeur = QPointF(50, 60);
    // A null `apercu` makes the painter draw straight from the picture.
    cadre.peintre.apercu = nullptr;
    const QImage repos = rendu(cadre.peintre, c.surface, c.ratio);
    cadre.peintre.apercu = &cadre.apercu;
    EXPECT_LE(ecartMax(repos, rendu(cadre.peintre, c.surface, c.ratio), &ou), 2)
        << c.cas << " au repos, en " << ou.x() << "," << ou.y();
  }
}

TEST(PeintreSelecteur, AEchelleUneLImageEstSaPropreCopieClaire) {
  const QImage image = imageQuartiers(400, 200);
  // A surface of 200 × 150 at ratio 2 has 400 × 300 device pixels. The picture of 400 × 200 fits
  // at factor 1, leaving (300 - 200) / 2 = 50 rows above it, hence the corner (0, 50).
  const PlacementAppareil placement = _placementAppareil(QSizeF(200, 150), QSizeF(400, 200), 2);
  EXPECT_DOUBLE_EQ(placement.facteur, 1);
  EXPECT_EQ(placement.coin, QPoint(0, 50));
  EXPECT_EQ(placement.phase, QPointF(0, 0));
  const ApercuSelecteur apercu = ApercuSelecteur::preparer(image, placement);
  // Equal addresses, not equal contents: the clear copy shares the picture's own memory when there
  // is nothing to scale.
  EXPECT_EQ(apercu.claire().constBits(), image.constBits()) << "pas de copie de plus";
  EXPECT_EQ(apercu.ombree().size(), image.size()) << "les bandes ne sont pas copiées";
  EXPECT_TRUE(proche(apercu.ombree().pixel(10, 10), ombree(qRgb(220, 220, 220))));
  EXPECT_FALSE(apercu.convient(image, _placementAppareil(QSizeF(200, 150), QSizeF(400, 200), 1)));
  // The picture given here has the same pixels but is another object. The copies are tied to the
  // one they were made from.
  EXPECT_FALSE(apercu.convient(imageQuartiers(400, 200), placement)) << "une autre image";
}

// Painting only `_aRepeindre` over the previous frame gives the whole next frame.
TEST(PeintreSelecteur, RepeindreEnPartieDonneLeCadreEntier) {
  const QSize surface(320, 200);
  const QImage image = imageQuartiers(640, 400);
  // Declared outside the lambda because the painters it returns keep a pointer to it; it has to
  // outlive them.
  ApercuSelecteur apercu;
  struct Etat {
    std::optional<QPointF> debut, fin, pointeur;
  };
  // Each step leaves something to erase: crosshair lines, a label, outlines on either side of the
  // start. The drag to (300, 121.5) is 1.5 high in the view, 3 picture pixels, hence too small to
  // be kept, and still has to be drawn and erased properly.
  const Etat suite[] = {
      {std::nullopt, std::nullopt, QPointF(40, 50)},
      {std::nullopt, std::nullopt, QPointF(200, 120)},
      {QPointF(200, 120), QPointF(200, 120), QPointF(200, 120)},
      {QPointF(200, 120), QPointF(230, 150), QPointF(200, 120)},
      {QPointF(200, 120), QPointF(100, 60), QPointF(200, 120)},
      {QPointF(200, 120), QPointF(310, 190), QPointF(200, 120)},
      {QPointF(200, 120), QPointF(300, 121.5), QPointF(200, 120)},
      {QPointF(200, 120), QPointF(20.5, 195), QPointF(200, 120)},
      {std::nullopt, std::nullopt, QPointF(20, 195)},
      {std::nullopt, std::nullopt, QPointF(319, 1)},
  };
  for (const qreal ratio : {1.0, 2.0}) {
    apercu = ApercuSelecteur::preparer(image, _placementAppareil(QSizeF(surface), image.size(), ratio));
    const auto peintre = [&](const Etat& e) {
      PeintreSelecteur p;
      p.image = &image;
      p.apercu = &apercu;
      p.debut = e.debut;
      p.fin = e.fin;
      p.pointeur = e.pointeur;
      p.zone = _zoneImage(QSizeF(surface), QSizeF(image.size()), e.debut, e.fin);
      return p;
    };
    // The one image is carried through all steps, so an area that `_aRepeindre` forgets stays
    // wrong and shows in the comparison with the whole frame.
    QImage ecran = rendu(peintre(suite[0]), surface, ratio);
    for (size_t i = 1; i < std::size(suite); ++i) {
      const QRegion region = _aRepeindre(peintre(suite[i - 1]), peintre(suite[i]), QSizeF(surface));
      ecran = rendu(peintre(suite[i]), surface, ratio, &region, ecran);
      QPoint ou;
      EXPECT_LE(ecartMax(ecran, rendu(peintre(suite[i]), surface, ratio), &ou), 1)
          << "ratio " << ratio << ", étape " << i << ", en " << ou.x() << "," << ou.y();
      // Bounds the region's surrounding rectangle by the area of the surface.
      EXPECT_LT(region.boundingRect().width() * region.boundingRect().height(), surface.width() * surface.height() + 1);
    }
  }
  // A small move of a drag repaints far less than the surface.
  PeintreSelecteur avant, apres;
  avant.image = apres.image = &image;
  avant.debut = apres.debut = QPointF(20, 20);
  avant.fin = QPointF(200, 150);
  apres.fin = QPointF(203, 152);
  qint64 aire = 0;
  // The rectangles of a `QRegion` do not overlap, so their areas can be added. The limit is a
  // quarter of 320 × 200, that is 16000.
  for (const QRect& r : _aRepeindre(avant, apres, QSizeF(surface))) aire += qint64(r.width()) * r.height();
  EXPECT_LT(aire, surface.width() * surface.height() / 4);
}

// ---------------------------------------------------------------------------------------------
// The screen on the page stack

class SelecteurZone : public testing::Test {
 protected:
  // Pushes a selector of `octets` on a stack of `taille` logical pixels.
  void empiler(ImageSelecteur octets, QSize taille = QSize(800, 600), OptionsZone options = {}) {
    // The window is sized, shown and exposed first, because that wait runs the event loop. The
    // selector is created only afterwards, so tests can look at it before its picture is ready.
    navigateur_.resize(taille);
    navigateur_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigateur_));
    // From here no event loop runs until the test lets it: the decoding cannot have come back.
    ecran_ = new EcranSelecteurZone(std::move(octets), options);
    reponse_.emplace(navigateur_.empiler<QRectF>(ecran_));
    // The layout is applied by hand, since no event loop turn will do it here. The mouse positions
    // of the tests count on the selector having its final size.
    navigateur_.layout()->activate();
    ASSERT_EQ(ecran_->size(), taille);
  }
  bool decodee() {
    // `ecran_` is checked on each try because the page can be deleted while waiting, which ends in
    // a timeout instead of a crash.
    return QTest::qWaitFor([&] { return ecran_ && ecran_->imagePrete(); }, 10000);
  }
  std::optional<QRectF> reponse() { return attendre(*reponse_); }
  void presser(QPoint p) { QTest::mousePress(ecran_, Qt::LeftButton, {}, p); }
  void glisser(QPoint p) {
    // A move has no button of its own, but the left one is listed as held. That list is what tells
    // a drag from a hover.
    QMouseEvent evenement(QEvent::MouseMove, QPointF(p), ecran_->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ecran_, &evenement);
  }
  void survoler(QPoint p) {
    // Like `glisser`, but with no button held.
    QMouseEvent evenement(QEvent::MouseMove, QPointF(p), ecran_->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(ecran_, &evenement);
  }
  void relacher(QPoint p) { QTest::mouseRelease(ecran_, Qt::LeftButton, {}, p); }
  void tracer(QPoint de, QPoint a) {
    presser(de);
    // Passes through the middle, so that a drag consists of more than one move, as with a real
    // mouse.
    glisser((de + a) / 2);
    glisser(a);
    relacher(a);
  }
  // The stack still shows the selector, and nobody has been answered: the page leaves at
  // once and its answer follows on the event loop's next turn, which is let run.
  bool ouvert() {
    QCoreApplication::processEvents();
    return ecran_ && navigateur_.pageCourante() == ecran_ && !reponse_->terminee();
  }

  test::EnvironnementIsole env_;
  Navigateur navigateur_{new QLabel(QStringLiteral("ouvreur"))};
  // Becomes null by itself when the page is deleted, which is how the tests see it go.
  QPointer<EcranSelecteurZone> ecran_;
  // Optional, so that one test can push several selectors in turn, each with its own answer.
  std::optional<Tache<std::optional<QRectF>>> reponse_;
};

TEST_F(SelecteurZone, DoubleDensiteUnTraceDe100Sur50) {
  empiler(png(imageQuartiers(1600, 1200)));
  ASSERT_TRUE(decodee());
  tracer(QPoint(100, 100), QPoint(200, 150));
  const std::optional<QRectF> zone = reponse();
  ASSERT_TRUE(zone);
  // The scale is 0.5, so the view's 100 to 200 by 100 to 150 is 200 to 400 by 200 to 300 in the
  // picture.
  EXPECT_NEAR(zone->left(), 200, 1);
  EXPECT_NEAR(zone->top(), 200, 1);
  EXPECT_NEAR(zone->width(), 200, 2);
  EXPECT_NEAR(zone->height(), 100, 2);
  // The page is deleted some time after it has answered, so its end is awaited; the depth of 1 is
  // the opening page.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 1000)) << "l'écran s'en va";
  EXPECT_EQ(navigateur_.profondeur(), 1);
}

TEST_F(SelecteurZone, CopiesPrepareesEnArrierePlanMemeImage) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  // Taken as soon as the picture is decoded, perhaps before the copies exist. The frame taken once
  // they are ready has to look the same, so that nobody sees the switch.
  const QImage premiere = ecran_->grab().toImage();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_->copiesPretes(); }, 5000)) << "copies faites après la première image";
  QPoint ou;
  EXPECT_LE(ecartMax(premiere, ecran_->grab().toImage(), &ou), 2) << "en " << ou.x() << "," << ou.y();
  presser(QPoint(100, 100));
  glisser(QPoint(300, 250));
  EXPECT_TRUE(ecran_->copiesPretes());
  const QImage avecCopies = ecran_->grab().toImage();
  // A copy of the screen's own state with the copies taken away: `rendu` then draws it directly,
  // with the drag still in progress.
  PeintreSelecteur partie = ecran_->peintre();
  partie.apercu = nullptr;
  EXPECT_LE(ecartMax(avecCopies, rendu(partie, ecran_->size(), 1)), 2);
}

// The window's own pixels after moves repainted in part (hover, then a drag that grows,
// shrinks and crosses its start) are those of a whole frame of the final state.
TEST_F(SelecteurZone, RepeintesPartiellesDeLaFenetre) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ecran_->copiesPretes(); }, 5000));
  QScreen* ecranSysteme = navigateur_.windowHandle()->screen();
  // Reads the window's pixels from the screen. `grab()` on the widget would paint it whole again
  // and hide an area that a partial repaint had missed.
  const auto fenetre = [&] { return ecranSysteme->grabWindow(navigateur_.winId()).toImage(); };
  const auto cadreEntier = [&] { return rendu(ecran_->peintre(), ecran_->size(), 1); };
  const std::function<void()> etapes[] = {
      [&] { survoler(QPoint(200, 200)); },
      [&] { survoler(QPoint(420, 330)); },
      [&] { presser(QPoint(420, 330)); },
      [&] { glisser(QPoint(600, 500)); },
      [&] { glisser(QPoint(500, 420)); },
      [&] { glisser(QPoint(100, 80)); },
      [&] { glisser(QPoint(790, 595)); },
  };
  int i = 0;
  for (const auto& etape : etapes) {
    etape();
    // Delivers only the pending repaint, so each step is painted and checked by itself before the
    // next one adds to it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::UpdateRequest);  // the posted repaint
    QPoint ou;
    EXPECT_LE(ecartMax(fenetre().copy(ecran_->geometry()), cadreEntier(), &ou), 2)
        << "étape " << i << ", en " << ou.x() << "," << ou.y();
    ++i;
  }
}

TEST_F(SelecteurZone, TraceARebours) {
  empiler(png(imageQuartiers(1000, 500)), QSize(1000, 1000));  // bands above and below
  ASSERT_TRUE(decodee());
  // The picture is drawn at scale 1 and starts 250 below the top, so the view's rows 600 and 300
  // are rows 350 and 50. The drag goes up and to the left, yet the answer is a rectangle of
  // positive size.
  tracer(QPoint(700, 600), QPoint(100, 300));
  const std::optional<QRectF> zone = reponse();
  ASSERT_TRUE(zone);
  EXPECT_EQ(*zone, QRectF(QPointF(100, 50), QPointF(700, 350)));
}

TEST_F(SelecteurZone, LesBandesRamenentDansLImage) {
  empiler(png(imageQuartiers(800, 800)), QSize(1000, 500));  // 250-pixel bands left and right
  ASSERT_TRUE(decodee());
  // With scale 0.625 and a left band of 250, x = 50 would be -320 and is brought to 0, and y = 10
  // gives 16. The other end gives 250 / 0.625 = 400 both ways.
  tracer(QPoint(50, 10), QPoint(500, 250));
  const std::optional<QRectF> zone = reponse();
  ASSERT_TRUE(zone);
  EXPECT_EQ(*zone, QRectF(QPointF(0, 16), QPointF(400, 400)));
}

TEST_F(SelecteurZone, PresserRelacherSansBougerNeChoisitRien) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  presser(QPoint(300, 300));
  // The press alone already makes a selection, of size zero; the release is what judges its size
  // and drops it.
  EXPECT_TRUE(ecran_->peintre().selection());
  relacher(QPoint(300, 300));
  EXPECT_TRUE(ouvert());
  EXPECT_FALSE(ecran_->peintre().selection()) << "la sélection est retirée";
  // The user draws again.
  tracer(QPoint(10, 10), QPoint(60, 40));
  // The earlier click left nothing behind: the answer comes from the second drag alone.
  EXPECT_EQ(reponse(), QRectF(QPointF(10, 10), QPointF(60, 40)));
}

TEST_F(SelecteurZone, ZoneDeTroisPixelsMontreSonEtiquettePuisEstEcartee) {
  empiler(png(imageUnie(800, 600, QColor(230, 230, 230))));
  ASSERT_TRUE(decodee());
  presser(QPoint(100, 200));
  glisser(QPoint(400, 203));
  const PeintreSelecteur pendant = ecran_->peintre();
  // Three pixels high, one short of the minimum of 4, yet the zone exists and carries its label
  // while the button is held.
  ASSERT_EQ(pendant.zone, QRectF(100, 200, 300, 3));
  const std::optional<QRectF> plaque = pendant.plaqueEtiquette(QSizeF(ecran_->size()));
  ASSERT_TRUE(plaque) << "l'étiquette « 300 x 3 » pendant le tracé";
  const QImage vue = ecran_->grab().toImage();
  // In the plate's left margin, before the text. The point 40 lower is clear of the plate, which
  // is about 20 high, and shows the shaded picture: 230 becomes 133.
  const QPoint dansLaPlaque = QPoint(int(plaque->left()) + 2, int(plaque->center().y()));
  EXPECT_LT(qGray(vue.pixel(dansLaPlaque)), 60) << "la plaque sombre est peinte";
  EXPECT_GT(qGray(vue.pixel(dansLaPlaque + QPoint(0, 40))), 100) << "sous elle, l'image ombrée";
  relacher(QPoint(400, 203));
  EXPECT_TRUE(ouvert()) << "écartée au relâchement, sans réponse";
  EXPECT_FALSE(ecran_->peintre().selection());
  const QImage apres = ecran_->grab().toImage();
  // The same pixel as before: dark while the label was there, now the shaded picture again.
  EXPECT_GT(qGray(apres.pixel(dansLaPlaque)), 100) << "l'étiquette est effacée";
}

TEST_F(SelecteurZone, EchapAvantToutTraceNeRendRien) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  survoler(QPoint(200, 200));
  EXPECT_EQ(ecran_->peintre().pointeur, QPointF(200, 200));
  QTest::keyClick(ecran_, Qt::Key_A);
  EXPECT_TRUE(ouvert()) << "une autre touche ne ferme pas";
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 1000));
}

TEST_F(SelecteurZone, AutreToucheLaisseeAuReste) {
  empiler(png(imageQuartiers(80, 60)));
  ASSERT_TRUE(decodee());
  // Built by hand instead of with `keyClick`, so that the event's accepted flag can be read once
  // it has been handled.
  QKeyEvent touche(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
  QCoreApplication::sendEvent(ecran_, &touche);
  EXPECT_FALSE(touche.isAccepted());
  QKeyEvent echap(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
  QCoreApplication::sendEvent(ecran_, &echap);
  EXPECT_TRUE(echap.isAccepted());
  EXPECT_EQ(reponse(), std::nullopt);
}

TEST_F(SelecteurZone, EchapAvantLeDecodage) {
  empiler(png(imageQuartiers(1600, 1200)));
  // An assertion on the test's own conditions: if the picture were already there, the key below
  // would not test an escape before decoding.
  ASSERT_FALSE(ecran_->imagePrete()) << "le décodage n'a pas pu revenir sans la boucle d'événements";
  EXPECT_EQ(navigateur_.focusWidget(), ecran_.data()) << "le focus est demandé dès le départ";
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 5000));
  EXPECT_EQ(navigateur_.profondeur(), 1);
}

// A shared pixel file as the engine writes it: 4 bytes a pixel, B G R then unused, of `mode`,
// `manque` bytes short of the picture.
DescriptionPixels partager(const QImage& image, mode_t mode = 0600, qint64 manque = 0) {
  // The counter tells apart the files of one process, and the process id those of test programs
  // running at the same time.
  static int compteur = 0;
  // On a little-endian machine this format lies in memory as blue, green, red and one unused byte.
  const QImage bgrx = image.convertToFormat(QImage::Format_RGB32);
  DescriptionPixels d{QStringLiteral("/quillax-test-%1-%2").arg(getpid()).arg(++compteur), bgrx.width(), bgrx.height(),
                      int(bgrx.bytesPerLine())};
  const int fd = shm_open(d.nom.toUtf8().constData(), O_RDWR | O_CREAT | O_EXCL, 0600);
  EXPECT_GE(fd, 0);
  // The mode given to `shm_open` is reduced by the process's umask, so the wanted one, such as
  // 0640, is set explicitly afterwards.
  fchmod(fd, mode);
  EXPECT_EQ(write(fd, bgrx.constBits(), size_t(bgrx.sizeInBytes() - manque)), bgrx.sizeInBytes() - manque);
  close(fd);
  return d;
}

// On Linux, shared memory objects appear as files in this folder. The name brings its own leading
// slash.
bool existe(const DescriptionPixels& d) { return QFile::exists(QStringLiteral("/dev/shm") + d.nom); }

// What this process holds of shared pixel files: descriptors and mappings.
QStringList partagesTenus() {
  QStringList tenus;
  // `QDir::System` is needed because the link of a file whose name has been removed points
  // nowhere, and Qt lists such links only with this flag. The target then ends in " (deleted)",
  // hence `contains`.
  for (const QFileInfo& fd : QDir(QStringLiteral("/proc/self/fd")).entryInfoList(QDir::System | QDir::NoDotAndDotDot))
    if (fd.symLinkTarget().contains(QStringLiteral("/dev/shm/quillax-"))) tenus << fd.symLinkTarget();
  // A mapping outlives its descriptor, so the list of mappings has to be read as well.
  QFile projections(QStringLiteral("/proc/self/maps"));
  if (projections.open(QIODevice::ReadOnly))
    for (const QByteArray& ligne : projections.readAll().split('\n'))
      if (ligne.contains("/dev/shm/quillax-")) tenus << QString::fromUtf8(ligne);
  return tenus;
}

TEST_F(SelecteurZone, PixelsPartagesMontresTelsQuelsPuisRienNEstTenu) {
  const QImage image = imageQuartiers(1600, 1200);
  const DescriptionPixels d = partager(image);
  std::shared_ptr<PixelsPartages> pixels = PixelsPartages::ouvrir(d);
  ASSERT_NE(pixels, nullptr);
  // Removed on opening, so nothing stays behind in shared memory if the process ends early; the
  // pixels remain reachable through what is already open.
  EXPECT_FALSE(existe(d)) << "le nom retiré dès l'ouverture";
  empiler(std::move(pixels));
  ASSERT_TRUE(decodee());
  ASSERT_NE(ecran_->peintre().image, nullptr);
  EXPECT_EQ(*ecran_->peintre().image, image.convertToFormat(QImage::Format_RGB32));
  // The worker may still be ending after the picture has arrived, so its end is awaited before
  // counting what is held.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(partagesTenus(), QStringList()) << "lus puis fermés";
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);
}

TEST_F(SelecteurZone, EchapAvantLaLectureDesPixelsPartages) {
  const DescriptionPixels d = partager(imageQuartiers(1600, 1200));
  empiler(PixelsPartages::ouvrir(d));
  ASSERT_FALSE(ecran_->imagePrete());
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 5000));
  // The pixels may still be held by the worker, or by a result waiting in the event queue. Both
  // are let through before looking.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(partagesTenus(), QStringList());
  EXPECT_FALSE(existe(d));
}

// Files that are not what the engine makes are refused, and their name removed all the same.
TEST(PixelsPartagesRefuses, FichiersDouteuxOuIncomplets) {
  const QImage image = imageQuartiers(64, 48);
  // A well-formed file that is never opened under its own name. The two wrong names below are made
  // from it, and at the end it has to exist still.
  DescriptionPixels ailleurs = partager(image);
  DescriptionPixels horsPrefixe = ailleurs;
  horsPrefixe.nom = QStringLiteral("/autre-") + ailleurs.nom.mid(1);
  DescriptionPixels sousDossier = ailleurs;
  // Starts with the expected prefix but goes on through a folder, so a check of the prefix alone
  // would let it pass.
  sousDossier.nom = QStringLiteral("/quillax-x/../") + ailleurs.nom.mid(1);
  DescriptionPixels absent = ailleurs;
  absent.nom = QStringLiteral("/quillax-absent-%1").arg(getpid());
  const struct {
    const char* nom;
    DescriptionPixels description;
  } cas[] = {{"lisible par le groupe", partager(image, 0640)},
             {"plus court que décrit", partager(image, 0600, 1)},
             {"hors du préfixe", horsPrefixe},
             {"dans un sous-dossier", sousDossier},
             {"absent", absent}};
  for (const auto& c : cas) {
    EXPECT_EQ(PixelsPartages::ouvrir(c.description), nullptr) << c.nom;
    // Limited to the names made by `partager`, whose files were opened and then refused: those
    // have to be gone as well.
    if (c.description.nom.startsWith(QStringLiteral("/quillax-test-")))
      EXPECT_FALSE(existe(c.description)) << c.nom;
  }
  EXPECT_TRUE(existe(ailleurs)) << "un nom refusé n'est pas ouvert";
  // Nothing else removes this file, since the code under test must not touch it.
  shm_unlink(ailleurs.nom.toUtf8().constData());
  EXPECT_EQ(partagesTenus(), QStringList());
}

TEST_F(SelecteurZone, SurfaceNoireEtIndicateurBlancAvantLeDecodage) {
  empiler(png(imageUnie(1600, 1200, Qt::red)));
  ASSERT_FALSE(ecran_->imagePrete());
  // The mouse does nothing yet.
  tracer(QPoint(10, 10), QPoint(300, 300));
  EXPECT_FALSE(ecran_->peintre().selection());
  const QImage vue = ecran_->grab().toImage();
  EXPECT_EQ(qGray(vue.pixel(5, 5)), 0);
  EXPECT_EQ(qGray(vue.pixel(795, 595)), 0);
  // 50 above the centre and so outside the indicator, which the loop below allows 20 pixels around
  // (400, 300).
  EXPECT_EQ(qGray(vue.pixel(400, 250)), 0);
  int blancs = 0, loin = 0;
  for (int y = 0; y < vue.height(); ++y)
    for (int x = 0; x < vue.width(); ++x) {
      // Red and blue are both asked for, so that the picture, which is pure red, could not be
      // counted as white.
      if (qRed(vue.pixel(x, y)) > 200 && qBlue(vue.pixel(x, y)) > 200) {
        ++blancs;
        loin += std::abs(x - 400) > 20 || std::abs(y - 300) > 20;
      }
    }
  EXPECT_GT(blancs, 20) << "un indicateur blanc";
  EXPECT_EQ(loin, 0) << "au centre";
  ASSERT_TRUE(decodee());
  const QImage apres = ecran_->grab().toImage();
  EXPECT_TRUE(proche(apres.pixel(400, 300), ombree(qRgb(255, 0, 0)))) << "puis l'image ombrée";
}

TEST_F(SelecteurZone, ImageIllisibleFermeEtPrevient) {
  // The eight bytes of a real PNG signature come first, so the data looks like a PNG and only what
  // follows is wrong. The explicit length of 33 takes in the literal's final zero byte.
  empiler(QByteArray("\x89PNG\r\n\x1a\nceci n'est pas une image", 33));
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image de la capture illisible.");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 1000));
  EXPECT_EQ(navigateur_.profondeur(), 1);
}

// A PNG whose header claims `largeur` × `hauteur` pixels (its pixels are those of a 2 × 2 one).
QByteArray pngAnnoncant(quint32 largeur, quint32 hauteur) {
  QByteArray octets = png(imageUnie(2, 2, Qt::red));
  // PNG numbers are stored with the highest byte first: 20000 is 0x4E20 and is written as 00 00 4E
  // 20.
  const auto ecrire = [&](int position, quint32 valeur) {
    for (int i = 0; i < 4; ++i) octets[position + i] = char((valeur >> (24 - 8 * i)) & 0xFF);
  };
  ecrire(16, largeur);  // IHDR: 8 bytes of signature, length, type, then width and height
  ecrire(20, hauteur);
  // The header's checksum has to be made anew, or the file would be wrong for its checksum and not
  // for its size. It covers bytes 12 to 28, the chunk's type and its 13 bytes of data, and is
  // stored at 29.
  quint32 crc = 0xFFFFFFFFu;
  for (int i = 12; i < 29; ++i) {
    crc ^= quint8(octets[i]);
    // One bit of CRC-32: `0u - (crc & 1)` is all ones when the lowest bit is set and zero
    // otherwise, so the polynomial is applied without a branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1)));
  }
  ecrire(29, ~crc);
  return octets;
}

TEST_F(SelecteurZone, ImageDemesureeRefuseeAvantDEtreDecodee) {
  empiler(pngAnnoncant(20000, 20000));  // 400 million pixels
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image de la capture illisible.");
}

TEST_F(SelecteurZone, OctetsVides) {
  // No data at all ends like unreadable data: no answer, and the same notification.
  empiler(QByteArray());
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image de la capture illisible.");
}

TEST_F(SelecteurZone, DetruitPendantLeDecodage) {
  empiler(png(imageQuartiers(1600, 1200)));
  // Deleted directly, without going through the stack: whoever waits still gets an empty answer
  // instead of waiting for good.
  delete ecran_.data();
  EXPECT_EQ(reponse(), std::nullopt);
  // The decoding comes back to a screen that is gone: nothing happens. Its worker has ended
  // and the result it posted has been delivered.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(navigateur_.notificationAffichee(), "");
}

TEST_F(SelecteurZone, HorsDUnePileNeFaitRien) {
  // The application's stack is made reachable, so that this test would notice if a selector that
  // is not on it closed one of its pages.
  navigateurCle().attacher(&navigateur_);
  // Lives on the stack of the test, so Escape must not make it delete itself.
  EcranSelecteurZone seul(png(imageQuartiers(80, 60)));
  seul.resize(80, 60);
  QTest::keyClick(&seul, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return seul.imagePrete(); }, 5000));
  EXPECT_EQ(navigateur_.profondeur(), 1) << "la pile de l'application n'est pas touchée";
  // Still alive and drawing: a drag selects.
  QTest::mousePress(&seul, Qt::LeftButton, {}, QPoint(10, 10));
  // Built here because `glisser` sends its events to `ecran_`, and this test has pushed no page.
  QMouseEvent glisse(QEvent::MouseMove, QPointF(50, 40), seul.mapToGlobal(QPointF(50, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&seul, &glisse);
  EXPECT_EQ(seul.peintre().zone, QRectF(QPointF(10, 10), QPointF(50, 40)));
  // The key outlives this test while `navigateur_` does not, so it is detached before the fixture
  // goes.
  navigateurCle().attacher(nullptr);
}


// ---------------------------------------------------------------------------------------------
// Adjusting the selection

TEST(AjustementZone, PriseSousLePointeur) {
  const QRectF s(100, 100, 200, 100);
  struct Cas {
    QPointF point;
    Prise attendue;
  };
  // The selection runs from (100, 100) to (300, 200), with handles at its corners and in the
  // middle of its sides. A point 8 away in both directions, (308, 92), still takes the corner;
  // (320, 150), 20 off the right side, takes nothing; and (150, 130), away from the handles, is
  // inside.
  const Cas cas[] = {
      {{100, 100}, Prise::HautGauche}, {{200, 96}, Prise::Haut},      {{308, 92}, Prise::HautDroite},
      {{300, 150}, Prise::Droite},     {{305, 205}, Prise::BasDroite}, {{200, 200}, Prise::Bas},
      {{100, 200}, Prise::BasGauche},  {{94, 150}, Prise::Gauche},     {{150, 130}, Prise::Dedans},
      {{320, 150}, Prise::Aucune},     {{50, 50}, Prise::Aucune},
  };
  for (const Cas& c : cas)
    EXPECT_EQ(_priseSous(c.point, s), c.attendue) << c.point.x() << "," << c.point.y();
  // A selection smaller than the handles' reach: the nearest handle wins.
  EXPECT_EQ(_priseSous(QPointF(101, 101), QRectF(100, 100, 6, 6)), Prise::HautGauche);
  // All handles of a 6 × 6 selection are within reach here, so this holds only if distances are
  // compared and not if the first handle found is taken.
  EXPECT_EQ(_priseSous(QPointF(105, 105), QRectF(100, 100, 6, 6)), Prise::BasDroite);
}

TEST(AjustementZone, ResultatsEntiersDansLImage) {
  const QSizeF image(400, 300);
  struct Cas {
    const char* nom;
    QRectF obtenue;
    QRectF attendue;
  };
  // Runs from (100, 100) to (150, 140). A move that would leave the picture stops at its border
  // and keeps the size: 500 down ends at 300 - 40 = 260.
  const QRectF z(100, 100, 50, 40);
  // Edges are rounded, not sizes: 10.4 to 50.5 becomes 10 to 51, hence a width of 41. A side
  // dragged past the opposite one stops 4 short of it: the top goes to 140 - 4 = 136. A zone too
  // small at the far border grows backwards, from 399 to 396.
  const Cas cas[] = {
      {"arrondie", _zoneEntiere(QRectF(QPointF(10.4, 10.6), QPointF(50.5, 40.2)), image), QRectF(10, 11, 41, 29)},
      {"trop petite, agrandie", _zoneEntiere(QRectF(20, 20, 1, 2), image), QRectF(20, 20, 4, 4)},
      {"trop petite au bord", _zoneEntiere(QRectF(399, 299, 1, 1), image), QRectF(396, 296, 4, 4)},
      {"déplacée", _deplacer(z, {1, -1}, image), QRectF(101, 99, 50, 40)},
      {"arrêtée au bord gauche", _deplacer(z, {-500, 0}, image), QRectF(0, 100, 50, 40)},
      {"arrêtée au bord bas", _deplacer(z, {0, 500}, image), QRectF(100, 260, 50, 40)},
      {"agrandie", _redimensionner(z, {10, 1}, image), QRectF(100, 100, 60, 41)},
      {"réduite jusqu'au minimum", _redimensionner(z, {-100, -100}, image), QRectF(100, 100, 4, 4)},
      {"agrandie jusqu'au bord", _redimensionner(z, {1000, 1000}, image), QRectF(100, 100, 300, 200)},
      {"coin haut gauche", _tirer(Prise::HautGauche, z, {-10, -20}, image), QRectF(90, 80, 60, 60)},
      {"bord haut passé le bas", _tirer(Prise::Haut, z, {0, 100}, image), QRectF(100, 136, 50, 4)},
      {"bord gauche hors de l'image", _tirer(Prise::Gauche, z, {-300, 0}, image), QRectF(0, 100, 150, 40)},
      {"coin bas droite", _tirer(Prise::BasDroite, z, {5.4, 7.6}, image), QRectF(100, 100, 55, 48)},
      {"bord droit passé la gauche", _tirer(Prise::Droite, z, {-80, 0}, image), QRectF(100, 100, 4, 40)},
      {"dedans", _tirer(Prise::Dedans, z, {-20, 30}, image), QRectF(80, 130, 50, 40)},
  };
  for (const Cas& c : cas) EXPECT_EQ(c.obtenue, c.attendue) << c.nom;
  EXPECT_EQ(_pasFleche(Qt::Key_Left, false), QPointF(-1, 0));
  // The flag makes the step ten times longer.
  EXPECT_EQ(_pasFleche(Qt::Key_Down, true), QPointF(0, 10));
}

TEST(PeintreSelecteur, LoupeMontreLePixelSousLePointeur) {
  const QImage image = imageQuartiers(400, 300);
  PeintreSelecteur p;
  p.image = &image;
  // Surface 200 × 150: two picture pixels per logical pixel, as on a double-density display.
  const QSize surface(200, 150);
  // 99.6 * 2 = 199.2 is cut to 199, the last column before the right half starts at 200; 74.6
  // gives row 149 in the same way.
  p.loupe = QPointF(99.6, 74.6);  // picture pixel (199, 149): the top-left quarter's corner
  EXPECT_EQ(_pixelSous(*p.loupe, QSizeF(surface), QSizeF(image.size())), QPoint(199, 149));
  const QImage vue = rendu(p, surface, 2);
  const QRectF boite = _boiteLoupe(*p.loupe, QSizeF(surface));
  // The cells right of and below the centre are those of the other quarters, eight logical
  // pixels each: read in the middle of each cell, in device pixels.
  const auto cellule = [&](int dx, int dy) {
    // The division is between whole numbers and gives the index of the middle cell; adding 0.5
    // aims at the centre of a cell, away from the borders between cells.
    const QPointF centre = boite.topLeft() + QPointF((CELLULES_LOUPE / 2 + dx + 0.5) * GROSSISSEMENT_LOUPE,
                                                     (CELLULES_LOUPE / 2 + dy + 0.5) * GROSSISSEMENT_LOUPE);
    return vue.pixel((centre * 2).toPoint());
  };
  // Three cells away from pixel (199, 149) means columns 196 or 202 and rows 146 or 152, one pair
  // for each quarter of the picture.
  EXPECT_TRUE(proche(cellule(-3, -3), qRgb(220, 220, 220)));
  EXPECT_TRUE(proche(cellule(3, -3), qRgb(40, 200, 40)));
  EXPECT_TRUE(proche(cellule(-3, 3), qRgb(40, 40, 200)));
  EXPECT_TRUE(proche(cellule(3, 3), qRgb(200, 40, 40)));
  // 220 is DC in hexadecimal, the grey of the top left quarter.
  EXPECT_EQ(_texteCouleur(image.pixel(199, 149)), QStringLiteral("#DCDCDC"));
  // Beside the pointer, on the other side near the surface's edges, always inside it.
  for (const QPointF pointeur : {QPointF(10, 10), QPointF(195, 145), QPointF(195, 10), QPointF(10, 145)}) {
    const QRectF b = _boiteLoupe(pointeur, QSizeF(800, 600));
    EXPECT_FALSE(b.contains(pointeur));
    // The points are near the corners of a 200 × 150 surface; times 4, they are near those of the
    // 800 × 600 one: (195, 145) becomes (780, 580). There the box has to change sides to stay
    // inside.
    const QRectF petite = _boiteLoupe(pointeur * 4, QSizeF(800, 600));
    EXPECT_TRUE(QRectF(0, 0, 800, 600).contains(petite)) << pointeur.x() << "," << pointeur.y();
    EXPECT_FALSE(petite.contains(pointeur * 4));
  }
}

// Keys and handles on an adjusted selection, on a picture as large as the surface (ratio 1)
// and on one twice its size (ratio 2): the resulting rectangle in picture pixels.
TEST_F(SelecteurZone, AjustementParTouchesEtPoignees) {
  struct Geste {
    std::function<void()> faire;
    const char* nom;
    QRectF attendue;  // at ratio 1; twice it at ratio 2, save where a key counts picture pixels
    QRectF attendue2;
  };
  // Returns an action instead of sending the key, because the table is built before any selector
  // exists; `ecran_` is read when the action runs.
  const auto touche = [this](Qt::Key t, Qt::KeyboardModifiers m = {}) {
    return [this, t, m] { QTest::keyClick(ecran_, t, m); };
  };
  // The drag of `tracer`, put off in the same way until the selector is there.
  const auto tirer = [this](QPoint de, QPoint a) {
    return [this, de, a] {
      presser(de);
      glisser((de + a) / 2);
      glisser(a);
      relacher(a);
    };
  };
  // Keys count picture pixels: the right arrow moves 100 to 101 at ratio 1 and 200 to 201 at ratio
  // 2. Drags count view pixels: 20 to the right adds 20 or 40. The minimum of 4 is in picture
  // pixels too, so the top edge stops at 250 - 4 = 246, or at 500 - 4 = 496.
  const Geste gestes[] = {
      {touche(Qt::Key_Right), "flèche droite", {101, 100, 200, 150}, {201, 200, 400, 300}},
      {touche(Qt::Key_Up, Qt::ControlModifier), "Ctrl+haut", {100, 90, 200, 150}, {200, 190, 400, 300}},
      {touche(Qt::Key_Right, Qt::ShiftModifier), "Maj+droite", {100, 100, 201, 150}, {200, 200, 401, 300}},
      {touche(Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier), "Ctrl+Maj+bas", {100, 100, 200, 160},
       {200, 200, 400, 310}},
      {touche(Qt::Key_Left, Qt::ShiftModifier), "Maj+gauche", {100, 100, 199, 150}, {200, 200, 399, 300}},
      {tirer({300, 250}, {320, 260}), "coin bas droite", {100, 100, 220, 160}, {200, 200, 440, 320}},
      {tirer({100, 175}, {90, 175}), "bord gauche", {90, 100, 210, 150}, {180, 200, 420, 300}},
      {tirer({200, 100}, {200, 260}), "bord haut passé le bas", {100, 246, 200, 4}, {200, 496, 400, 4}},
      {tirer({200, 175}, {210, 185}), "dedans", {110, 110, 200, 150}, {220, 220, 400, 300}},
      {tirer({200, 175}, {-100, 175}), "dedans jusqu'au bord", {0, 100, 200, 150}, {0, 200, 400, 300}},
  };
  for (const int ratio : {1, 2}) {
    for (const Geste& g : gestes) {
      // A new selector for each gesture, since the confirmation at the end of the round closes the
      // one before.
      empiler(png(imageQuartiers(800 * ratio, 600 * ratio)), QSize(800, 600), OptionsZone{.ajuster = true});
      ASSERT_TRUE(decodee());
      tracer(QPoint(100, 100), QPoint(300, 250));
      // With `ajuster` the release does not answer: the zone waits to be adjusted and confirmed.
      ASSERT_TRUE(ouvert()) << "la sélection reste après le relâchement";
      ASSERT_EQ(ecran_->zoneAjustee(), QRectF(100 * ratio, 100 * ratio, 200 * ratio, 150 * ratio));
      g.faire();
      const QRectF attendue = ratio == 1 ? g.attendue : g.attendue2;
      EXPECT_EQ(ecran_->zoneAjustee(), attendue) << g.nom << ", ratio " << ratio;
      EXPECT_EQ(ecran_->peintre().zone, attendue) << "l'étiquette suit: " << g.nom;
      QTest::keyClick(ecran_, Qt::Key_Return);
      EXPECT_EQ(reponse(), attendue) << "Entrée confirme: " << g.nom << ", ratio " << ratio;
    }
  }
}

TEST_F(SelecteurZone, AjustementConfirmeAnnuleOuRecommence) {
  const OptionsZone ajuster{.ajuster = true};
  // A double click inside confirms.
  empiler(png(imageQuartiers(800, 600)), QSize(800, 600), ajuster);
  ASSERT_TRUE(decodee());
  tracer(QPoint(100, 100), QPoint(300, 250));
  ASSERT_TRUE(ouvert());
  EXPECT_TRUE(ecran_->peintre().poignees);
  QTest::mouseDClick(ecran_, Qt::LeftButton, {}, QPoint(200, 170));
  EXPECT_EQ(reponse(), QRectF(100, 100, 200, 150));

  // Escape cancels an adjusted selection.
  empiler(png(imageQuartiers(800, 600)), QSize(800, 600), ajuster);
  ASSERT_TRUE(decodee());
  tracer(QPoint(100, 100), QPoint(300, 250));
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);

  // A drag outside starts over; a too small one leaves nothing selected, and Enter then does nothing.
  empiler(png(imageQuartiers(800, 600)), QSize(800, 600), ajuster);
  ASSERT_TRUE(decodee());
  tracer(QPoint(100, 100), QPoint(300, 250));
  // Starts well outside the selection and its handles, so it draws a new one instead of moving or
  // resizing the old.
  tracer(QPoint(500, 400), QPoint(600, 450));
  EXPECT_EQ(ecran_->zoneAjustee(), QRectF(500, 400, 100, 50));
  // One pixel each way is below the minimum. The earlier selection was given up when this drag
  // began and does not come back.
  tracer(QPoint(700, 50), QPoint(701, 51));
  EXPECT_EQ(ecran_->zoneAjustee(), std::nullopt);
  EXPECT_FALSE(ecran_->peintre().selection());
  // With nothing selected, neither the confirmation nor an arrow has anything to act on, and the
  // screen stays open.
  QTest::keyClick(ecran_, Qt::Key_Return);
  QTest::keyClick(ecran_, Qt::Key_Left);
  EXPECT_TRUE(ouvert());
  tracer(QPoint(10, 10), QPoint(60, 40));
  // This is the keypad's key, a different code from `Key_Return`; both have to confirm.
  QTest::keyClick(ecran_, Qt::Key_Enter);
  EXPECT_EQ(reponse(), QRectF(10, 10, 50, 30));
}

TEST_F(SelecteurZone, SansAjustementLesFlechesSontLaisseesAuReste) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  QKeyEvent fleche(QEvent::KeyPress, Qt::Key_Left, Qt::NoModifier);
  QCoreApplication::sendEvent(ecran_, &fleche);
  EXPECT_FALSE(fleche.isAccepted());
  EXPECT_FALSE(ecran_->peintre().poignees);
}

TEST_F(SelecteurZone, LoupeSuitLePointeurEtCCopieSaCouleur) {
  // Run in both modes, since neither the magnifier nor the copying of a colour depends on
  // adjusting.
  for (const OptionsZone options : {OptionsZone{}, OptionsZone{.ajuster = true}}) {
    empiler(png(imageQuartiers(1600, 1200)), QSize(800, 600), options);
    ASSERT_TRUE(decodee());
    EXPECT_EQ(ecran_->peintre().loupe, std::nullopt) << "avant que le pointeur ne bouge";
    // Emptied first, so that the colour copied in the earlier round cannot pass for a result of
    // this one.
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(ecran_, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString()) << "sans pointeur, rien à copier";
    survoler(QPoint(600, 100));  // the top-right quarter
    EXPECT_EQ(ecran_->peintre().loupe, QPointF(600, 100));
    QTest::keyClick(ecran_, Qt::Key_C);
    // The green quarter (40, 200, 40) written in hexadecimal: 40 is 28 and 200 is C8.
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#28C828"));
    // The button stays down from here to the end, so both the copy and the Escape below happen in
    // the middle of a drag.
    presser(QPoint(100, 400));
    glisser(QPoint(150, 450));
    EXPECT_EQ(ecran_->peintre().loupe, QPointF(150, 450)) << "pendant le tracé aussi";
    QTest::keyClick(ecran_, Qt::Key_C);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("#2828C8"));
    QTest::keyClick(ecran_, Qt::Key_Escape);
    EXPECT_EQ(reponse(), std::nullopt);
  }
}

// Partial repaints of an adjusted selection with its handles, the magnifier and the
// instruction give the frame of the final state.
TEST_F(SelecteurZone, RepeintesPartiellesPendantLAjustement) {
  empiler(png(imageQuartiers(800, 600)), QSize(800, 600), OptionsZone{.ajuster = true});
  ASSERT_TRUE(decodee());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ecran_->copiesPretes(); }, 5000));
  QScreen* ecranSysteme = navigateur_.windowHandle()->screen();
  const auto fenetre = [&] { return ecranSysteme->grabWindow(navigateur_.winId()).toImage(); };
  const auto cadreEntier = [&] { return rendu(ecran_->peintre(), ecran_->size(), 1); };
  // These steps depend on one another: each starts from the selection and the pointer that the one
  // before has left.
  const std::function<void()> etapes[] = {
      [&] { survoler(QPoint(200, 200)); },
      [&] { tracer(QPoint(200, 200), QPoint(500, 400)); },
      [&] { survoler(QPoint(780, 590)); },
      [&] { QTest::keyClick(ecran_, Qt::Key_Right, Qt::ControlModifier); },
      [&] { QTest::keyClick(ecran_, Qt::Key_Down, Qt::ShiftModifier | Qt::ControlModifier); },
      [&] {
        // The bottom right handle: the selection ended at (500, 400), Ctrl+Right moved it by 10 to
        // 510 and Ctrl+Shift+Down lowered its bottom by 10 to 410.
        presser(QPoint(510, 410));
        glisser(QPoint(300, 250));
      },
      [&] { relacher(QPoint(300, 250)); },
  };
  int i = 0;
  for (const auto& etape : etapes) {
    etape();
    // Lets the event loop run, so the repaint is delivered as in real use before the window's
    // pixels are read.
    QTest::qWait(30);  // the posted repaint
    QPoint ou;
    EXPECT_LE(ecartMax(fenetre().copy(ecran_->geometry()), cadreEntier(), &ou), 2)
        << "étape " << i << ", en " << ou.x() << "," << ou.y();
    ++i;
  }
}


// ---------------------------------------------------------------------------------------------
// Snapping to windows

TEST(AccrocheFenetres, RectanglesVisiblesDeLaPlusHaute) {
  // Topmost first: a covers b's left half and c's left part from top to bottom, d lies under a.
  const QRect a(0, 0, 200, 300), b(100, 50, 200, 100), c(50, 0, 400, 300), d(10, 10, 50, 50);
  // Each entry keeps the window's full bounds next to the one rectangle around its visible part.
  // Of b, columns 200 to 299 remain; of c, 200 to 449. b hides only some rows of c, which does not
  // make the rectangle around the rest any smaller.
  const std::vector<FenetreVisible> visibles = _fenetresVisibles({a, b, c, d});
  ASSERT_EQ(visibles.size(), 3u) << "une fenêtre entièrement cachée est laissée de côté";
  EXPECT_EQ(visibles[0], (FenetreVisible{a, a}));
  EXPECT_EQ(visibles[1], (FenetreVisible{b, QRect(200, 50, 100, 100)})) << "sa moitié gauche est sous a";
  EXPECT_EQ(visibles[2], (FenetreVisible{c, QRect(200, 0, 250, 300)}));
  EXPECT_EQ(_fenetreSous(QPointF(150, 100), visibles), a) << "la plus haute sous le point";
  // This point is in the visible parts of both b and c; the list runs from the top down, so b
  // answers. What comes back is the visible part, not the full bounds.
  EXPECT_EQ(_fenetreSous(QPointF(250, 100), visibles), QRect(200, 50, 100, 100));
  EXPECT_EQ(_fenetreSous(QPointF(400, 250), visibles), QRect(200, 0, 250, 300));
  EXPECT_EQ(_fenetreSous(QPointF(500, 300), visibles), std::nullopt);
}

TEST_F(SelecteurZone, ClicSansTraceChoisitLaFenetreSousLePointeur) {
  // In picture pixels, topmost first: the second window lies partly under the first.
  const std::vector<QRect> fenetres{QRect(400, 200, 600, 400), QRect(100, 100, 800, 600)};
  for (const bool ajuster : {false, true}) {
    // Ratio 2: the picture is twice the surface.
    empiler(png(imageQuartiers(1600, 1200)), QSize(800, 600), OptionsZone{.ajuster = ajuster});
    ASSERT_TRUE(decodee());
    ecran_->definirFenetres(fenetres);
    survoler(QPoint(300, 200));  // picture (600, 400): over both, the first on top
    if (!ajuster) {
      EXPECT_EQ(ecran_->peintre().fenetre, std::nullopt) << "sans ajustement, pas d'accroche";
      // The same click as in the other mode, but without adjusting it is a drag of size zero and
      // gets dropped.
      presser(QPoint(300, 200));
      relacher(QPoint(300, 200));
      EXPECT_TRUE(ouvert());
      EXPECT_FALSE(ecran_->peintre().selection());
      QTest::keyClick(ecran_, Qt::Key_Escape);
      EXPECT_EQ(reponse(), std::nullopt);
      continue;
    }
    // The picture's (400, 200, 600, 400) is halved for the view, as the scale is 0.5.
    EXPECT_EQ(ecran_->peintre().fenetre, QRectF(200, 100, 300, 200)) << "soulignée, en coordonnées de la vue";
    survoler(QPoint(100, 100));  // picture (200, 200): only the second
    EXPECT_EQ(ecran_->peintre().fenetre, QRectF(50, 50, 400, 300));
    survoler(QPoint(300, 200));
    presser(QPoint(300, 200));
    EXPECT_EQ(ecran_->peintre().fenetre, std::nullopt) << "plus de contour une fois le bouton pressé";
    relacher(QPoint(300, 200));
    EXPECT_TRUE(ouvert());
    // A press and release without a move takes the window that was outlined, back in picture
    // pixels.
    EXPECT_EQ(ecran_->zoneAjustee(), QRectF(400, 200, 600, 400));
    // A window taken by a click behaves like a drawn selection: the key adds one picture pixel to
    // its width, from 600 to 601.
    QTest::keyClick(ecran_, Qt::Key_Right, Qt::ShiftModifier);
    QTest::keyClick(ecran_, Qt::Key_Return);
    EXPECT_EQ(reponse(), QRectF(400, 200, 601, 400)) << "toujours ajustable";
  }
}

// Partial repaints while the outline of the window under the pointer moves.
TEST_F(SelecteurZone, RepeintesPartiellesDuContourDeFenetre) {
  empiler(png(imageQuartiers(800, 600)), QSize(800, 600), OptionsZone{.ajuster = true});
  ASSERT_TRUE(decodee());
  ASSERT_TRUE(QTest::qWaitFor([&] { return ecran_->copiesPretes(); }, 5000));
  // The second window fills the screen, so the third, wholly under it, is not to be outlined even
  // where the pointer is over it.
  ecran_->definirFenetres({QRect(300, 200, 300, 200), QRect(0, 0, 800, 600), QRect(50, 50, 400, 300)});
  QScreen* ecranSysteme = navigateur_.windowHandle()->screen();
  const auto fenetre = [&] { return ecranSysteme->grabWindow(navigateur_.winId()).toImage(); };
  int i = 0;
  // The pointer goes from the small window to the large one, stays within that one, then comes
  // back: the outline has to appear, remain and disappear properly.
  for (const QPoint p : {QPoint(400, 300), QPoint(100, 100), QPoint(790, 590), QPoint(350, 250)}) {
    survoler(p);
    QTest::qWait(30);  // the posted repaint
    QPoint ou;
    EXPECT_LE(ecartMax(fenetre().copy(ecran_->geometry()), rendu(ecran_->peintre(), ecran_->size(), 1), &ou), 2)
        << "étape " << i << ", en " << ou.x() << "," << ou.y();
    ++i;
  }
}

// The window picker's step: no area is drawn; a click on a window answers its bounds.
TEST_F(SelecteurZone, ChoixDeFenetreParUnClic) {
  const OptionsZone cliquer{.ajuster = false, .cliquerFenetre = true};
  const std::vector<QRect> fenetres{QRect(400, 200, 600, 400), QRect(100, 100, 800, 600)};
  empiler(png(imageQuartiers(1600, 1200)), QSize(800, 600), cliquer);
  ASSERT_TRUE(decodee());
  ecran_->definirFenetres(fenetres);
  // In the picture this is (1400, 1100), beyond both windows, which end at (1000, 600) and (900,
  // 700).
  survoler(QPoint(700, 550));  // over no window
  EXPECT_EQ(ecran_->peintre().consigne(), TEXTE_CONSIGNE_FENETRE);
  EXPECT_EQ(ecran_->peintre().pointeur, std::nullopt) << "ni viseur";
  EXPECT_EQ(ecran_->peintre().loupe, std::nullopt) << "ni loupe";
  EXPECT_EQ(ecran_->peintre().fenetre, std::nullopt);
  // Both ends are outside the windows. The release must not answer, and the path between them must
  // not become an area.
  tracer(QPoint(650, 500), QPoint(790, 590));
  EXPECT_TRUE(ouvert()) << "un clic hors des fenêtres ne répond rien";
  EXPECT_FALSE(ecran_->peintre().selection()) << "aucune zone tracée";
  survoler(QPoint(100, 100));
  EXPECT_EQ(ecran_->peintre().fenetre, QRectF(50, 50, 400, 300)) << "la fenêtre sous le pointeur soulignée";
  // In the picture this is (600, 400), inside both windows; the answer has to be the first of the
  // list.
  presser(QPoint(300, 200));
  relacher(QPoint(300, 200));
  EXPECT_EQ(reponse(), QRectF(400, 200, 600, 400)) << "la plus haute sous le clic, en pixels de l'image";

  empiler(png(imageQuartiers(800, 600)), QSize(800, 600), cliquer);
  ASSERT_TRUE(decodee());
  ecran_->definirFenetres(fenetres);
  // Clicking is the only way to choose here, but Escape still leaves without a choice.
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);
}
}  // namespace
}  // namespace quillax
