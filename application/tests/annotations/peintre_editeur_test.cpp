/*
 * Paints single editor frames into a 600 × 400 image and reads their pixels back, at a zoom of 0.5
 * and of 2. One helper builds a painter with nothing in progress, selected or cropped; a test then
 * sets the field it studies, renders the frame and probes it at points converted from image to
 * screen. Running both zooms separates what must follow the image, such as its objects, from what
 * keeps its size on screen: the shadow, the crop border and the dashes.
 */
#include "annotations/peintre_editeur.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "pixels.hpp"

namespace quillax::annotations {
namespace {

using namespace essai;

const QPointF origine(50, 40);
constexpr double echelles[] = {0.5, 2};

// The screen pixel showing the image point (x, y).
QPoint pixelEcran(double x, double y, double echelle) {
  // At zoom 0.5 the image point (15, 15) lands on (57.5, 47.5), so in pixel (57, 47); at zoom 2 it
  // lands on (80, 70).
  const QPointF ecran = origine + QPointF(x, y) * echelle;
  return QPoint(int(std::floor(ecran.x())), int(std::floor(ecran.y())));
}

// One frame on a white canvas area of 600 × 400.
QImage cadre(const _PeintreEditeur& peintre) {
  QImage ecran = imageUnie(600, 400);
  QPainter canvas(&ecran);
  peintre.paint(canvas);
  return ecran;
}

_PeintreEditeur peintre(const QImage& image, const ListeAnnotations& annotations, double echelle) {
  static const QImage sansCopie;
  return {image, sansCopie, annotations, nullptr, nullptr, std::nullopt, echelle, origine, Qt::red};
}

TEST(PeintreEditeur, ImageEtObjetsALEchelleEtObjetEnCoursPardessus) {
  QImage image = imageUnie(200, 100);
  QPainter(&image).fillRect(10, 10, 10, 10, Qt::black);
  // The kept stroke and the one in progress are single points at the same place: a black disc of
  // radius 10 and a red one of radius 5. The probe 7.5 below the centre falls in the black ring
  // that stays visible when red is on top.
  const ListeAnnotations objets =
      liste(std::make_unique<Crayon>(QList<QPointF>{{100, 50}}, 0xFF000000u, 20));
  const Crayon enCours(QList<QPointF>{{100, 50}}, 0xFFFF0000u, 10);
  for (const double echelle : echelles) {
    auto p = peintre(image, objets, echelle);
    p.enCours = &enCours;
    const QImage ecran = cadre(p);
    const auto versEcran = [&](double x, double y) {
      return ecran.pixel(pixelEcran(x, y, echelle));
    };
    EXPECT_EQ(versEcran(15, 15), qRgb(0, 0, 0)) << echelle;
    EXPECT_EQ(versEcran(30, 30), qRgb(255, 255, 255)) << echelle;
    EXPECT_EQ(versEcran(100, 50), qRgb(255, 0, 0)) << echelle;
    EXPECT_EQ(versEcran(100, 50 + 7.5), qRgb(0, 0, 0)) << echelle;
  }
}

TEST(PeintreEditeur, OmbreDeLImageVersLeBasEnPixelsDEcran) {
  const QImage image = imageUnie(200, 100, QColor(90, 90, 90));
  const ListeAnnotations aucun;
  std::vector<int> profils[2];
  for (int i = 0; i < 2; ++i) {
    const double echelle = echelles[i];
    const QImage ecran = cadre(peintre(image, aucun, echelle));
    const int milieu = int(origine.x() + 100 * echelle);
    const int haut = int(origine.y());
    const int bas = int(origine.y() + 100 * echelle);
    for (int k = 0; k < 60; ++k) profils[i].push_back(qGray(ecran.pixel(milieu, bas + k)));
    // Both rows lie 3 to 4 pixels from the image, one below it and one above, so the darker one
    // tells which way the shadow is moved.
    EXPECT_LT(qGray(ecran.pixel(milieu, bas + 3)), qGray(ecran.pixel(milieu, haut - 4))) << echelle;
    EXPECT_LT(profils[i][3], 245) << echelle;
    // Sigma 14 moved down 6: nothing beyond 6 + 3 × 14.
    EXPECT_EQ(profils[i][49], 255) << echelle;
  }
  // A shadow that grew with the zoom would spread four times as far in the second profile as in
  // the first.
  for (int k = 0; k < 60; ++k) EXPECT_NEAR(profils[0][k], profils[1][k], 1) << k;
}

TEST(PeintreEditeur, RecadrageOmbreDehorsEtBordureDeLargeurConstante) {
  // Drawn from bottom right to top left: it is normalised.
  const QRectF recadrage(150, 75, -100, -50);
  const ListeAnnotations aucun;
  const QImage blanche = imageUnie(200, 100);
  // On a black image the white border alone shows: its light summed across it is its width.
  const QImage noire = imageUnie(200, 100, Qt::black);
  for (const double echelle : echelles) {
    auto p = peintre(blanche, aucun, echelle);
    p.recadrage = recadrage;
    const QImage ombree = cadre(p);
    EXPECT_NEAR(qGray(ombree.pixel(pixelEcran(20, 20, echelle))), 255 * 0.55, 1) << echelle;
    EXPECT_NEAR(qGray(ombree.pixel(pixelEcran(180, 90, echelle))), 255 * 0.55, 1) << echelle;
    EXPECT_EQ(ombree.pixel(pixelEcran(100, 50, echelle)), qRgb(255, 255, 255)) << echelle;

    auto pn = peintre(noire, aucun, echelle);
    pn.recadrage = recadrage;
    const QImage ecran = cadre(pn);
    const QPoint bord = pixelEcran(50, 50, echelle);
    double largeur = 0;
    // The sum is the same whether the border fills whole columns or shares some by antialiasing.
    // Five pixels to the left stay on the black image, whose side is 25 screen pixels away at zoom
    // 0.5, so the white canvas adds nothing.
    for (int x = bord.x() - 5; x <= bord.x() + 5; ++x)
      largeur += 1 - encre(ecran.pixel(x, bord.y()));
    EXPECT_NEAR(largeur, 1.5, 0.25) << echelle;
  }
}

TEST(PeintreEditeur, SelectionEnTiretsDe6SurEcranAToutesLesEchelles) {
  const ListeAnnotations objets = liste(
      std::make_unique<Forme>(QRectF(40, 30, 100, 40), QStringLiteral("surligneur"), 0xFFFFFFFFu));
  const QImage blanche = imageUnie(200, 100);
  for (const double echelle : echelles) {
    auto p = peintre(blanche, objets, echelle);
    p.selection = objets.front().get();
    const QImage ecran = cadre(p);
    // The outline is the bounds grown by 6 screen pixels, starting at its top-left corner.
    const QPointF coin = origine + QPointF(40, 30) * echelle - QPointF(6, 6);
    const int ligne = int(coin.y());
    for (int x = int(coin.x()) + 1; x < int(coin.x()) + 48; ++x) {
      double couverture = 0;
      for (int y = ligne - 2; y <= ligne + 2; ++y)
        couverture += (255 - qGreen(ecran.pixel(x, y))) / 255.0;
      // Place in the period of 12 pixels, taken at the pixel's centre: with the corner at x = 64,
      // pixel 65 gives 1.5, in a dash, and pixel 72 gives 8.5, in a gap. Pixels within 1 of a
      // change are skipped, since antialiasing makes them partial.
      const double position = std::fmod(x + 0.5 - coin.x(), 12);
      if (position > 1 && position < 5) {
        EXPECT_NEAR(couverture, 1.4, 0.2) << "échelle " << echelle << ", x " << x;
      } else if (position > 7 && position < 11) {
        EXPECT_LT(couverture, 0.05) << "échelle " << echelle << ", x " << x;
      }
    }
  }
}

}  // namespace
}  // namespace quillax::annotations
