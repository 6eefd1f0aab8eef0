// The area selector: conversion and label placement as tables, its frames on pixels (the
// direct way and the blitted copies alike, whole and repainted in part), and the screen driven
// by mouse and key events on the page stack.
#include <gtest/gtest.h>

#include <QBuffer>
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
      const bool droite = x >= largeur / 2;
      const bool bas = y >= hauteur / 2;
      image.setPixel(x, y, droite ? (bas ? qRgb(200, 40, 40) : qRgb(40, 200, 40)) : (bas ? qRgb(40, 40, 200) : qRgb(220, 220, 220)));
    }
  return image;
}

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
  QImage image = fond.isNull() ? QImage(surface * ratio, QImage::Format_ARGB32_Premultiplied) : fond;
  if (fond.isNull()) image.fill(Qt::magenta);
  image.setDevicePixelRatio(ratio);
  QPainter canvas(&image);
  if (clip) canvas.setClipRegion(*clip);
  peintre.paint(canvas, QSizeF(surface), clip ? *clip : QRegion());
  return image;
}

// The largest difference of one channel between two images of the same size.
int ecartMax(const QImage& a, const QImage& b, QPoint* ou = nullptr) {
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

int ombre(int canal) { return static_cast<int>(std::lround(canal * (1 - 107 / 255.0))); }

// Whether `pixel` is `attendue` within `tolerance` on every channel.
::testing::AssertionResult proche(QRgb pixel, QRgb attendue, int tolerance = 2) {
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
  const QRectF aller = *_zoneImage(surface, image, QPointF(100, 100), QPointF(200, 150));
  EXPECT_EQ(aller, QRectF(200, 200, 200, 100)) << "100 × 50 logiques donnent 200 × 100 pixels";
  EXPECT_EQ(*_zoneImage(surface, image, QPointF(200, 150), QPointF(100, 100)), aller) << "tracé à rebours";
  EXPECT_EQ(*_zoneImage(surface, image, QPointF(200, 100), QPointF(100, 150)), aller) << "en diagonale montante";
  EXPECT_EQ(*_zoneImage(surface, image, QPointF(-30, -30), QPointF(900, 700)), QRectF(0, 0, 1600, 1200))
      << "ramenée dans l'image";

  EXPECT_TRUE(_zoneSuffisante(QRectF(0, 0, 4, 4)));
  EXPECT_FALSE(_zoneSuffisante(QRectF(0, 0, 3.9, 400)));
  EXPECT_FALSE(_zoneSuffisante(QRectF(0, 0, 300, 3)));
  EXPECT_FALSE(_zoneSuffisante(std::nullopt));
}

TEST(SelecteurZoneEtiquette, Texte) {
  EXPECT_EQ(_texteEtiquette(QRectF(150, 150, 700, 450)), "700 x 450");
  EXPECT_EQ(_texteEtiquette(QRectF(0, 0, 2.5, 3.49)), "3 x 3") << "moitiés arrondies loin de zéro";
  EXPECT_EQ(_texteEtiquette(QRectF(0, 0, 1599.5, 0.5)), "1600 x 1");
}

TEST(SelecteurZoneEtiquette, Placement) {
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
  EXPECT_EQ(_plaqueEtiquette(QPointF(100, 208), texte), QRectF(94, 205, 82, 22));
  EXPECT_EQ(_plaqueConsigne(QSizeF(300, 17), surface), QRectF(236, 18, 328, 31));
}

// ---------------------------------------------------------------------------------------------
// Frames on pixels

struct Cadre {
  QImage image;
  PeintreSelecteur peintre;
  ApercuSelecteur apercu;
  Cadre(QImage i) : image(std::move(i)) { peintre.image = &image; }
  void choisir(QPointF debut, QPointF fin, QSizeF surface) {
    peintre.debut = debut;
    peintre.fin = fin;
    peintre.zone = _zoneImage(surface, QSizeF(image.size()), debut, fin);
  }
};

TEST(PeintreSelecteur, NoirAvantLImage) {
  PeintreSelecteur peintre;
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
        cadre.apercu = ApercuSelecteur::preparer(cadre.image, _placementAppareil(QSizeF(surface), cadre.image.size(), ratio));
        cadre.peintre.apercu = &cadre.apercu;
      }
      cadre.choisir(QPointF(100, 100), QPointF(300, 200), QSizeF(surface));
      ASSERT_EQ(cadre.peintre.zone, QRectF(100, 50, 200, 100));
      const QImage ecran = rendu(cadre.peintre, surface, ratio);
      const auto px = [&](double x, double y) { return ecran.pixel(int(x * ratio), int(y * ratio)); };
      const QRgb image = qRgb(200, 160, 120);
      EXPECT_TRUE(proche(px(150, 150), image, 0)) << "image intacte dans la sélection";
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
        EXPECT_TRUE(proche(px(100, 150), qRgb(int(255 * 0.7 + 200 * 0.3), int(255 * 0.7 + 160 * 0.3), int(255 * 0.7 + 120 * 0.3)), 3))
            << "contour blanc sur le bord gauche";
        EXPECT_TRUE(proche(px(200, 100), qRgb(int(255 * 0.7 + 200 * 0.3), int(255 * 0.7 + 160 * 0.3), int(255 * 0.7 + 120 * 0.3)), 3))
            << "contour blanc sur le bord haut";
      }
      // The blue outline, 1.2 wide on the selection grown by 1.4: at ratio 2 one device pixel
      // lies fully under it.
      if (ratio == 2) {
        const QRgb bleu = ecran.pixel(int(98.6 * 2) - 1, 300);
        const double a = 0.85;
        const QRgb attendu = qRgb(int(0x2B * a + ombre(200) * (1 - a)), int(0x5F * a + ombre(160) * (1 - a)),
                                  int(0xD9 * a + ombre(120) * (1 - a)));
        EXPECT_TRUE(proche(bleu, attendu, 40)) << "contour bleu à 85 %";
        EXPECT_GT(qBlue(bleu), qRed(bleu) + 60);
      }
      // The label "200 x 100" below the selection, on its dark plate.
      const std::optional<QRectF> plaque = cadre.peintre.plaqueEtiquette(QSizeF(surface));
      ASSERT_TRUE(plaque);
      EXPECT_NEAR(plaque->left(), 94, 1e-9);
      EXPECT_NEAR(plaque->top(), 205, 1e-9);
      EXPECT_TRUE(proche(px(plaque->left() + 2, plaque->center().y()),
                         qRgb(int(0x14 * 0.85 + ombre(200) * 0.15), int(0x16 * 0.85 + ombre(160) * 0.15),
                              int(0x1C * 0.85 + ombre(120) * 0.15)),
                         3))
          << "plaque presque noire à 85 %";
      int blancs = 0;
      for (double y = plaque->top(); y < plaque->bottom(); y += 1 / ratio)
        for (double x = plaque->left(); x < plaque->right(); x += 1 / ratio) blancs += qGray(px(x, y)) > 200;
      EXPECT_GT(blancs, 20) << "le texte blanc de l'étiquette";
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
      const QImage sansPointeur = rendu(cadre.peintre, surface, ratio);
      cadre.peintre.pointeur = QPointF(120, 200);
      const QImage ecran = rendu(cadre.peintre, surface, ratio);
      const auto px = [&](const QImage& i, double x, double y) { return i.pixel(int(x * ratio), int(y * ratio)); };
      const int fond = ombre(100);
      EXPECT_TRUE(proche(px(ecran, 300, 100), qRgb(fond, fond, fond))) << "tout est ombré";
      const int visee = static_cast<int>(std::lround(255 * 0.55 + fond * 0.45));
      EXPECT_TRUE(proche(px(ecran, 120, 5), qRgb(visee, visee, visee), 3)) << "ligne verticale jusqu'en haut";
      EXPECT_TRUE(proche(px(ecran, 120, 299.6), qRgb(visee, visee, visee), 3)) << "jusqu'en bas";
      EXPECT_TRUE(proche(px(ecran, 1, 200), qRgb(visee, visee, visee), 3)) << "ligne horizontale";
      EXPECT_TRUE(proche(px(ecran, 399.6, 200), qRgb(visee, visee, visee), 3));
      EXPECT_TRUE(proche(px(ecran, 123, 100), qRgb(fond, fond, fond))) << "une ligne fine";
      EXPECT_TRUE(proche(px(sansPointeur, 120, 5), qRgb(fond, fond, fond))) << "sans pointeur, pas de visée";
      // The instruction's pill at the top centre: near-black at 75 % over the shade.
      const QColor plaque(int(0x14 * 0.75 + fond * 0.25), int(0x16 * 0.75 + fond * 0.25), int(0x1C * 0.75 + fond * 0.25));
      EXPECT_TRUE(proche(px(ecran, 200, 20), plaque.rgb(), 3)) << "consigne en haut au centre";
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
    cadre.choisir(QPointF(30, 20), QPointF(c.surface.width() - 40, c.surface.height() - 30), QSizeF(c.surface));
    const QImage partie = rendu(cadre.peintre, c.surface, c.ratio);
    const PlacementAppareil placement = _placementAppareil(QSizeF(c.surface), cadre.image.size(), c.ratio);
    cadre.apercu = ApercuSelecteur::preparer(cadre.image, placement);
    ASSERT_TRUE(cadre.apercu.convient(cadre.image, placement)) << c.cas;
    cadre.peintre.apercu = &cadre.apercu;
    QPoint ou;
    EXPECT_LE(ecartMax(partie, rendu(cadre.peintre, c.surface, c.ratio), &ou), 2)
        << c.cas << " en " << ou.x() << "," << ou.y();
    cadre.peintre.debut.reset();
    cadre.peintre.fin.reset();
    cadre.peintre.zone.reset();
    cadre.peintre.pointeur = QPointF(50, 60);
    cadre.peintre.apercu = nullptr;
    const QImage repos = rendu(cadre.peintre, c.surface, c.ratio);
    cadre.peintre.apercu = &cadre.apercu;
    EXPECT_LE(ecartMax(repos, rendu(cadre.peintre, c.surface, c.ratio), &ou), 2)
        << c.cas << " au repos, en " << ou.x() << "," << ou.y();
  }
}

TEST(PeintreSelecteur, AEchelleUneLImageEstSaPropreCopieClaire) {
  const QImage image = imageQuartiers(400, 200);
  const PlacementAppareil placement = _placementAppareil(QSizeF(200, 150), QSizeF(400, 200), 2);
  EXPECT_DOUBLE_EQ(placement.facteur, 1);
  EXPECT_EQ(placement.coin, QPoint(0, 50));
  EXPECT_EQ(placement.phase, QPointF(0, 0));
  const ApercuSelecteur apercu = ApercuSelecteur::preparer(image, placement);
  EXPECT_EQ(apercu.claire().constBits(), image.constBits()) << "pas de copie de plus";
  EXPECT_EQ(apercu.ombree().size(), image.size()) << "les bandes ne sont pas copiées";
  EXPECT_TRUE(proche(apercu.ombree().pixel(10, 10), ombree(qRgb(220, 220, 220))));
  EXPECT_FALSE(apercu.convient(image, _placementAppareil(QSizeF(200, 150), QSizeF(400, 200), 1)));
  EXPECT_FALSE(apercu.convient(imageQuartiers(400, 200), placement)) << "une autre image";
}

// Painting only `_aRepeindre` over the previous frame gives the whole next frame.
TEST(PeintreSelecteur, RepeindreEnPartieDonneLeCadreEntier) {
  const QSize surface(320, 200);
  const QImage image = imageQuartiers(640, 400);
  ApercuSelecteur apercu;
  struct Etat {
    std::optional<QPointF> debut, fin, pointeur;
  };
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
    QImage ecran = rendu(peintre(suite[0]), surface, ratio);
    for (size_t i = 1; i < std::size(suite); ++i) {
      const QRegion region = _aRepeindre(peintre(suite[i - 1]), peintre(suite[i]), QSizeF(surface));
      ecran = rendu(peintre(suite[i]), surface, ratio, &region, ecran);
      QPoint ou;
      EXPECT_LE(ecartMax(ecran, rendu(peintre(suite[i]), surface, ratio), &ou), 1)
          << "ratio " << ratio << ", étape " << i << ", en " << ou.x() << "," << ou.y();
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
  for (const QRect& r : _aRepeindre(avant, apres, QSizeF(surface))) aire += qint64(r.width()) * r.height();
  EXPECT_LT(aire, surface.width() * surface.height() / 4);
}

// ---------------------------------------------------------------------------------------------
// The screen on the page stack

class SelecteurZone : public testing::Test {
 protected:
  // Pushes a selector of `octets` on a stack of `taille` logical pixels.
  void empiler(QByteArray octets, QSize taille = QSize(800, 600)) {
    navigateur_.resize(taille);
    navigateur_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&navigateur_));
    // From here no event loop runs until the test lets it: the decoding cannot have come back.
    ecran_ = new EcranSelecteurZone(std::move(octets));
    reponse_.emplace(navigateur_.empiler<QRectF>(ecran_));
    navigateur_.layout()->activate();
    ASSERT_EQ(ecran_->size(), taille);
  }
  bool decodee() {
    return QTest::qWaitFor([&] { return ecran_ && ecran_->imagePrete(); }, 10000);
  }
  std::optional<QRectF> reponse() { return attendre(*reponse_); }
  void presser(QPoint p) { QTest::mousePress(ecran_, Qt::LeftButton, {}, p); }
  void glisser(QPoint p) {
    QMouseEvent evenement(QEvent::MouseMove, QPointF(p), ecran_->mapToGlobal(QPointF(p)), Qt::NoButton,
                          Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(ecran_, &evenement);
  }
  void survoler(QPoint p) {
    QMouseEvent evenement(QEvent::MouseMove, QPointF(p), ecran_->mapToGlobal(QPointF(p)), Qt::NoButton, Qt::NoButton,
                          Qt::NoModifier);
    QCoreApplication::sendEvent(ecran_, &evenement);
  }
  void relacher(QPoint p) { QTest::mouseRelease(ecran_, Qt::LeftButton, {}, p); }
  void tracer(QPoint de, QPoint a) {
    presser(de);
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
  QPointer<EcranSelecteurZone> ecran_;
  std::optional<Tache<std::optional<QRectF>>> reponse_;
};

TEST_F(SelecteurZone, DoubleDensiteUnTraceDe100Sur50) {
  empiler(png(imageQuartiers(1600, 1200)));
  ASSERT_TRUE(decodee());
  tracer(QPoint(100, 100), QPoint(200, 150));
  const std::optional<QRectF> zone = reponse();
  ASSERT_TRUE(zone);
  EXPECT_NEAR(zone->left(), 200, 1);
  EXPECT_NEAR(zone->top(), 200, 1);
  EXPECT_NEAR(zone->width(), 200, 2);
  EXPECT_NEAR(zone->height(), 100, 2);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 1000)) << "l'écran s'en va";
  EXPECT_EQ(navigateur_.profondeur(), 1);
}

TEST_F(SelecteurZone, CopiesPrepareesEnArrierePlanMemeImage) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  const QImage premiere = ecran_->grab().toImage();
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_->copiesPretes(); }, 5000)) << "copies faites après la première image";
  QPoint ou;
  EXPECT_LE(ecartMax(premiere, ecran_->grab().toImage(), &ou), 2) << "en " << ou.x() << "," << ou.y();
  presser(QPoint(100, 100));
  glisser(QPoint(300, 250));
  EXPECT_TRUE(ecran_->copiesPretes());
  const QImage avecCopies = ecran_->grab().toImage();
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
  tracer(QPoint(700, 600), QPoint(100, 300));
  const std::optional<QRectF> zone = reponse();
  ASSERT_TRUE(zone);
  EXPECT_EQ(*zone, QRectF(QPointF(100, 50), QPointF(700, 350)));
}

TEST_F(SelecteurZone, LesBandesRamenentDansLImage) {
  empiler(png(imageQuartiers(800, 800)), QSize(1000, 500));  // 250-pixel bands left and right
  ASSERT_TRUE(decodee());
  tracer(QPoint(50, 10), QPoint(500, 250));
  const std::optional<QRectF> zone = reponse();
  ASSERT_TRUE(zone);
  EXPECT_EQ(*zone, QRectF(QPointF(0, 16), QPointF(400, 400)));
}

TEST_F(SelecteurZone, PresserRelacherSansBougerNeChoisitRien) {
  empiler(png(imageQuartiers(800, 600)));
  ASSERT_TRUE(decodee());
  presser(QPoint(300, 300));
  EXPECT_TRUE(ecran_->peintre().selection());
  relacher(QPoint(300, 300));
  EXPECT_TRUE(ouvert());
  EXPECT_FALSE(ecran_->peintre().selection()) << "la sélection est retirée";
  // The user draws again.
  tracer(QPoint(10, 10), QPoint(60, 40));
  EXPECT_EQ(reponse(), QRectF(QPointF(10, 10), QPointF(60, 40)));
}

TEST_F(SelecteurZone, ZoneDeTroisPixelsMontreSonEtiquettePuisEstEcartee) {
  empiler(png(imageUnie(800, 600, QColor(230, 230, 230))));
  ASSERT_TRUE(decodee());
  presser(QPoint(100, 200));
  glisser(QPoint(400, 203));
  const PeintreSelecteur pendant = ecran_->peintre();
  ASSERT_EQ(pendant.zone, QRectF(100, 200, 300, 3));
  const std::optional<QRectF> plaque = pendant.plaqueEtiquette(QSizeF(ecran_->size()));
  ASSERT_TRUE(plaque) << "l'étiquette « 300 x 3 » pendant le tracé";
  const QImage vue = ecran_->grab().toImage();
  const QPoint dansLaPlaque = QPoint(int(plaque->left()) + 2, int(plaque->center().y()));
  EXPECT_LT(qGray(vue.pixel(dansLaPlaque)), 60) << "la plaque sombre est peinte";
  EXPECT_GT(qGray(vue.pixel(dansLaPlaque + QPoint(0, 40))), 100) << "sous elle, l'image ombrée";
  relacher(QPoint(400, 203));
  EXPECT_TRUE(ouvert()) << "écartée au relâchement, sans réponse";
  EXPECT_FALSE(ecran_->peintre().selection());
  const QImage apres = ecran_->grab().toImage();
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
  ASSERT_FALSE(ecran_->imagePrete()) << "le décodage n'a pas pu revenir sans la boucle d'événements";
  EXPECT_EQ(navigateur_.focusWidget(), ecran_.data()) << "le focus est demandé dès le départ";
  QTest::keyClick(ecran_, Qt::Key_Escape);
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 5000));
  EXPECT_EQ(navigateur_.profondeur(), 1);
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
  EXPECT_EQ(qGray(vue.pixel(400, 250)), 0);
  int blancs = 0, loin = 0;
  for (int y = 0; y < vue.height(); ++y)
    for (int x = 0; x < vue.width(); ++x) {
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
  empiler(QByteArray("\x89PNG\r\n\x1a\nceci n'est pas une image", 33));
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image de la capture illisible.");
  EXPECT_TRUE(QTest::qWaitFor([&] { return ecran_.isNull(); }, 1000));
  EXPECT_EQ(navigateur_.profondeur(), 1);
}

// A PNG whose header claims `largeur` × `hauteur` pixels (its pixels are those of a 2 × 2 one).
QByteArray pngAnnoncant(quint32 largeur, quint32 hauteur) {
  QByteArray octets = png(imageUnie(2, 2, Qt::red));
  const auto ecrire = [&](int position, quint32 valeur) {
    for (int i = 0; i < 4; ++i) octets[position + i] = char((valeur >> (24 - 8 * i)) & 0xFF);
  };
  ecrire(16, largeur);  // IHDR: 8 bytes of signature, length, type, then width and height
  ecrire(20, hauteur);
  quint32 crc = 0xFFFFFFFFu;
  for (int i = 12; i < 29; ++i) {
    crc ^= quint8(octets[i]);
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
  empiler(QByteArray());
  EXPECT_EQ(reponse(), std::nullopt);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image de la capture illisible.");
}

TEST_F(SelecteurZone, DetruitPendantLeDecodage) {
  empiler(png(imageQuartiers(1600, 1200)));
  delete ecran_.data();
  EXPECT_EQ(reponse(), std::nullopt);
  // The decoding comes back to a screen that is gone: nothing happens. Its worker has ended
  // and the result it posted has been delivered.
  QThreadPool::globalInstance()->waitForDone();
  QCoreApplication::sendPostedEvents();
  EXPECT_EQ(navigateur_.notificationAffichee(), "");
}

TEST_F(SelecteurZone, HorsDUnePileNeFaitRien) {
  navigateurCle().attacher(&navigateur_);
  EcranSelecteurZone seul(png(imageQuartiers(80, 60)));
  seul.resize(80, 60);
  QTest::keyClick(&seul, Qt::Key_Escape);
  EXPECT_TRUE(QTest::qWaitFor([&] { return seul.imagePrete(); }, 5000));
  EXPECT_EQ(navigateur_.profondeur(), 1) << "la pile de l'application n'est pas touchée";
  // Still alive and drawing: a drag selects.
  QTest::mousePress(&seul, Qt::LeftButton, {}, QPoint(10, 10));
  QMouseEvent glisse(QEvent::MouseMove, QPointF(50, 40), seul.mapToGlobal(QPointF(50, 40)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(&seul, &glisse);
  EXPECT_EQ(seul.peintre().zone, QRectF(QPointF(10, 10), QPointF(50, 40)));
  navigateurCle().attacher(nullptr);
}

}  // namespace
}  // namespace quillax
