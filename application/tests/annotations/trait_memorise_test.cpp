#include "annotations/trait_memorise.hpp"

#include <gtest/gtest.h>

#include <QPainter>
#include <cmath>

#include "annotations/rendu.hpp"
#include "pixels.hpp"

namespace quillax::annotations {
namespace {

using namespace essai;

// A long wavy stroke in a colour seen through, so that any blending fault shows.
Crayon vague() {
  QList<QPointF> points;
  for (int i = 0; i < 400; ++i) points.append({20 + i * 1.7, 120 + 80 * std::sin(i / 25.0)});
  return Crayon(points, 0x99D43A2Fu, 9);
}

int ecartMax(const QImage& a, const QImage& b) {
  int ecart = 0;
  for (int y = 0; y < a.height(); ++y) {
    for (int x = 0; x < a.width(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      ecart = std::max({ecart, std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)),
                        std::abs(qBlue(p) - qBlue(q)), std::abs(qAlpha(p) - qAlpha(q))});
    }
  }
  return ecart;
}

// The kept picture gives the pixels a direct drawing gives, at a fractional origin, on plain
// and dense screens, when made and when found again.
TEST(TraitMemorise, MemesPixelsQuUnTraitDessine) {
  const Crayon trait = vague();
  struct Vue {
    qreal ratio;
    double echelle;
    QPointF origine;
  };
  for (const Vue vue : {Vue{1, 1, {0, 0}}, Vue{1, 0.37, {13.3, 7.6}}, Vue{2, 0.5, {5.25, 11.5}}, Vue{2, 1.3, {-40.7, 3.1}}}) {
    const auto dessiner = [&](bool memorise) {
      QImage ecran = imageBruitee(int(800 * vue.ratio), int(300 * vue.ratio));
      ecran.setDevicePixelRatio(vue.ratio);
      QPainter canvas(&ecran);
      canvas.translate(vue.origine);
      canvas.scale(vue.echelle, vue.echelle);
      if (memorise) {
        peindreCrayonMemorise(canvas, trait);
      } else {
        peindreAnnotation(canvas, trait, QImage(), QImage());
      }
      return ecran;
    };
    const QImage direct = dessiner(false);
    ASSERT_NE(ecartMax(direct, imageBruitee(direct.width(), direct.height())), 0) << "le trait doit se voir";
    EXPECT_LE(ecartMax(dessiner(true), direct), 1) << "ratio " << vue.ratio << ", échelle " << vue.echelle;
    EXPECT_LE(ecartMax(dessiner(true), direct), 1) << "copie retrouvée, ratio " << vue.ratio;
  }
}

// The same points in another colour or width are another picture.
TEST(TraitMemorise, UnAutreStyleNeReprendPasLaCopie) {
  const Crayon rouge = vague();
  Crayon bleu = vague();
  bleu.couleur = 0xFF2B5FD9u;
  bleu.epaisseur = 3;
  QImage avec = imageUnie(800, 300), sans = imageUnie(800, 300);
  {
    QPainter canvas(&avec);
    peindreCrayonMemorise(canvas, rouge);
    peindreCrayonMemorise(canvas, bleu);
  }
  {
    QPainter canvas(&sans);
    peindreAnnotation(canvas, rouge, QImage(), QImage());
    peindreAnnotation(canvas, bleu, QImage(), QImage());
  }
  EXPECT_LE(ecartMax(avec, sans), 1);
}

}  // namespace
}  // namespace quillax::annotations
