// The canvas's own ways of drawing faster than the view painter alone: the blur preview, the
// scene kept between frames and the pen stroke grown piece by piece, each checked against
// the painter's exact frame.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTest>
#include <QPainter>
#include <cmath>

#include "annotations/apercu_flou.hpp"
#include "annotations/masque.hpp"
#include "annotations/peintre_editeur.hpp"
#include "annotations/rendu.hpp"
#include "ecrans/editeur/canvas_editeur.hpp"
#include "editeur/moteur_editeur.hpp"

namespace quillax {
namespace {

using namespace annotations;

// Answers "no text" without asking anyone, so a canvas under test opens no dialog.
Tache<std::optional<QString>> sansTexte(std::optional<QString>) { co_return std::nullopt; }

// Mean and largest channel difference inside `zone`.
std::pair<double, int> ecart(const QImage& a, const QImage& b, const QRect& zone) {
  double somme = 0;
  int pire = 0;
  // QRect's bottom() and right() are the last pixels inside, hence the inclusive bounds. The zone
  // must lie within both images, because pixel() does not clip.
  for (int y = zone.top(); y <= zone.bottom(); ++y)
    for (int x = zone.left(); x <= zone.right(); ++x) {
      const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
      for (int d : {qRed(p) - qRed(q), qGreen(p) - qGreen(q), qBlue(p) - qBlue(q)}) {
        somme += std::abs(d);
        pire = std::max(pire, std::abs(d));
      }
    }
  // The mean is taken over three channels per pixel, alpha left out, so the zone must not be
  // empty. One channel off by 30 in a 10 by 10 zone gives a mean of 0.1 and a worst of 30.
  return {somme / (3.0 * zone.width() * zone.height()), pire};
}

// Paints the exact blur and the preview over two copies of one picture, for a small, a large and a
// full-size zone, and accepts a small mean difference with a looser bound on the worst pixel.
TEST(ApercuFlou, RessembleAuFlouExactQuelleQueSoitLaTaille) {
  const QImage image = test::imageEssai(1600, 1000).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const ApercuFlou apercu(image);
  for (const QRectF rect : {QRectF(100, 100, 140, 140), QRectF(200, 150, 700, 500), QRectF(0, 0, 1600, 1000)}) {
    const double sigma = sigmaMasque(rect);
    QImage exacte = image.copy();
    QImage approchee = image.copy();
    {
      // Both painters end with this block, before the images they draw on are compared.
      QPainter canvas(&exacte);
      canvas.drawImage(rect.topLeft(), zoneFloutee(image, rect.toAlignedRect(), sigma));
      QPainter autre(&approchee);
      apercu.peindre(autre, rect, sigma);
    }
    // Away from the zone's edges, where both repeat their border differently.
    const int bord = int(3 * sigma);
    // When the margin eats up the zone, the comparison falls back to the whole of it. For the
    // 140-wide zone that happens once the margin reaches 70, a sigma of about 23.34.
    const QRect interieur = rect.toAlignedRect().adjusted(bord, bord, -bord, -bord) & image.rect();
    const auto [moyen, pire] = ecart(exacte, approchee, interieur.isEmpty() ? rect.toAlignedRect() : interieur);
    EXPECT_LT(moyen, 4) << rect.width() << "x" << rect.height();
    EXPECT_LT(pire, 40) << rect.width() << "x" << rect.height();
    // A preview that drew nothing could otherwise pass wherever the exact blur changes little.
    EXPECT_NE(approchee, image) << "l'aperçu floute";
  }
}

// Sets a canvas showing a 2000 by 1200 picture at half size beside a painter that draws the same
// model from scratch. Tests change the model, then compare cadreCanvas with cadreExact, which have
// the same size and background.
class Canvas : public testing::Test {
 protected:
  void SetUp() override {
    canvas_.resize(1000 + 2 * CanvasEditeur::marge, 600 + 2 * CanvasEditeur::marge);
    modele_.charger({}, image_.size());
    canvas_.definirImages(image_, creerImagePixelisee(image_), ApercuFlou(image_));
    // The 0.5 is written out in versEcran and in the quick drag test, so another scale would make
    // their positions wrong.
    ASSERT_DOUBLE_EQ(canvas_.echelle(), 0.5);
  }

  // render() paints the widget at once without showing it. It goes through the canvas's own
  // painting, so what the canvas keeps between frames is used and brought up to date as on screen.
  QImage cadreCanvas() {
    QImage ecran(canvas_.size(), QImage::Format_ARGB32_Premultiplied);
    canvas_.render(&ecran);
    return ecran;
  }
  // The painter's own frame, every object drawn exactly, over the canvas's background.
  QImage cadreExact() {
    // A second canvas on the same model, given no pictures, supplies the background alone.
    CanvasEditeur vide(modele_, sansTexte);
    vide.resize(canvas_.size());
    QImage ecran(canvas_.size(), QImage::Format_ARGB32_Premultiplied);
    vide.render(&ecran);
    QPainter canvas(&ecran);
    canvas.translate(CanvasEditeur::marge, CanvasEditeur::marge);
    // Reads the model as it is now, the object being drawn included, so a frame can also be
    // compared in the middle of a drag.
    _PeintreEditeur peintre{image_, pixelisee_, modele_.annotations(), modele_.enCours(), modele_.selection(),
                            modele_.recadrage(), canvas_.echelle(), canvas_.origine(),
                            canvas_.palette().color(QPalette::Highlight)};
    peintre.paint(canvas);
    return ecran;
  }
  // Turns an image rectangle into widget pixels. One at (400, 300) of 900 by 600 becomes 450 by
  // 300, at (200, 150) past the margin and the origin, rounded outwards.
  QRect versEcran(QRectF image) const {
    return QRectF(QPointF(CanvasEditeur::marge, CanvasEditeur::marge) + canvas_.origine() + image.topLeft() * 0.5,
                  image.size() * 0.5)
        .toAlignedRect();
  }

  // The order of these members matters: the pixelated picture is made from the first, and the
  // canvas takes the model, which must outlive it.
  QImage image_ = test::imageEssai(2000, 1200).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  QImage pixelisee_ = creerImagePixelisee(image_);
  ModeleEditeur modele_;
  CanvasEditeur canvas_{modele_, sansTexte};
};

TEST_F(Canvas, UnMasqueFiniMontreLeFlouExactUneFoisFait) {
  const QRectF masque(400, 300, 900, 600);
  // Two pixels are taken off each side, so the edges of the mask do not count.
  const QRect zone = versEcran(masque).adjusted(2, 2, -2, -2);
  const QImage avant = cadreCanvas();
  modele_.choisirOutil(Outil::flou);
  modele_.debutGlisser(masque.topLeft(), 8);
  modele_.majGlisser(masque.bottomRight(), {});
  EXPECT_GT(ecart(cadreCanvas(), avant, zone).first, 1) << "l'aperçu floute déjà pendant le glissé";
  EXPECT_FALSE(zoneFlouteePrete(image_, *zoneFloue(dynamic_cast<const Masque&>(*modele_.enCours()), image_, pixelisee_)))
      << "le glissé ne fait pas le flou exact";
  modele_.finGlisser();
  // Painted for its effect on the canvas; the picture itself is dropped.
  cadreCanvas();
  QElapsedTimer minuteur;
  minuteur.start();
  const Masque& fini = dynamic_cast<const Masque&>(*modele_.annotations().back());
  // Events keep running while the worker thread blurs. Reaching the 20 seconds is not a failure
  // here: the comparison at the end decides.
  while (!zoneFlouteePrete(image_, *zoneFloue(fini, image_, pixelisee_)) && minuteur.elapsed() < 20000)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // The canvas hears of the finished blur through the event loop, a turn or more later.
  (void)QTest::qWaitFor([&] { return ecart(cadreCanvas(), cadreExact(), zone).second <= 2; }, 5000);
  // Measured again because the result of the wait was dropped, so a failure prints the real
  // difference.
  EXPECT_LE(ecart(cadreCanvas(), cadreExact(), zone).second, 2) << "le flou exact, une fois fait sur un fil de travail";
}

// The canvas may reuse its kept scene only while it still matches the model. This tries a new
// object, an undo, a redo and a change made in place.
TEST_F(Canvas, LaSceneGardeeSuitChaqueChangement) {
  modele_.choisirOutil(Outil::rectangle);
  modele_.debutGlisser({100, 100}, 8);
  modele_.majGlisser({600, 500}, {});
  modele_.finGlisser();
  const QRect tout(QPoint(0, 0), canvas_.size() - QSize(1, 1));
  EXPECT_LE(ecart(cadreCanvas(), cadreExact(), tout).second, 2);
  modele_.annuler();
  EXPECT_LE(ecart(cadreCanvas(), cadreExact(), tout).second, 2) << "après annulation";
  modele_.choisirOutil(Outil::selection);
  modele_.retablir();
  modele_.toucher({300, 100}, 8);
  // With the rectangle selected by its top edge, this alters the object itself without adding or
  // removing any, a change that a check on the number of objects would miss.
  modele_.choisirEpaisseur(20);
  EXPECT_LE(ecart(cadreCanvas(), cadreExact(), tout).second, 2) << "après une largeur changée";
}

TEST_F(Canvas, LeTraitEnCoursCouvreCeQueLePeintreDessine) {
  modele_.choisirOutil(Outil::crayon);
  modele_.choisirEpaisseur(12);
  modele_.debutGlisser({100, 600}, 8);
  for (int i = 1; i <= 400; ++i) {
    modele_.majGlisser({100 + i * 4.0, 600 + 300 * std::sin(i / 30.0)}, {});
    // Painting every 37th move makes the stroke grow in ten pieces. The last of them ends at move
    // 370, so the frame taken after the loop still has 30 moves to add.
    if (i % 37 == 0) cadreCanvas();
  }
  const QImage morceaux = cadreCanvas();
  const QImage exact = cadreExact();
  // Counts the pixels that have exactly the starting colour, so the blended ones along the
  // stroke's edges are left out.
  const auto rouges = [](const QImage& image) {
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) n += image.pixel(x, y) == QColor::fromRgba(ModeleEditeur::couleurDepart).rgb();
    return n;
  };
  const int attendus = rouges(exact);
  // Makes sure there is a stroke to compare: two empty frames would agree perfectly.
  ASSERT_GT(attendus, 1000);
  EXPECT_NEAR(rouges(morceaux), attendus, attendus * 0.03);
  const QRect tout(QPoint(0, 0), canvas_.size() - QSize(1, 1));
  EXPECT_LT(ecart(morceaux, exact, tout).first, 0.5);
}

// A quick drag may reach the canvas as a press, few moves or none, then the release: the
// arrow still goes from the press to the release.
TEST_F(Canvas, UnGlisseRapideVaDeLAppuiAuRelachement) {
  const QPointF debut(200, 300);
  const QPointF fin(1400, 900);
  // Gives the widget position of an image point: (200, 300) lies at (100, 150) past the origin and
  // the margin.
  const auto versRegion = [&](QPointF image) {
    return canvas_.origine() + image * 0.5 + QPointF(CanvasEditeur::marge, CanvasEditeur::marge);
  };
  const struct {
    const char* cas;
    std::vector<QPointF> deplacements;
  } cas[] = {{"sans déplacement", {}},
             {"un seul, au seuil", {debut + QPointF(40, 0)}},
             {"le dernier avant la fin", {debut + QPointF(40, 0), (debut + fin) / 2}}};
  for (const auto& c : cas) {
    // Empties the model, so each case is judged on its own single arrow.
    modele_.charger({}, image_.size());
    modele_.choisirOutil(Outil::fleche);
    // Sends the event straight to the canvas, handled before the call returns. As in Qt's own
    // events, a move names no button but reports the held one, and a release no longer lists the
    // button let go.
    const auto envoyer = [&](QEvent::Type type, QPointF image, Qt::MouseButton bouton, Qt::MouseButtons boutons) {
      const QPointF ou = versRegion(image);
      QMouseEvent evenement(type, ou, canvas_.mapToGlobal(ou), bouton, boutons, Qt::NoModifier);
      QCoreApplication::sendEvent(&canvas_, &evenement);
    };
    envoyer(QEvent::MouseButtonPress, debut, Qt::LeftButton, Qt::LeftButton);
    for (const QPointF& p : c.deplacements) envoyer(QEvent::MouseMove, p, Qt::NoButton, Qt::LeftButton);
    envoyer(QEvent::MouseButtonRelease, fin, Qt::LeftButton, Qt::NoButton);
    ASSERT_EQ(modele_.annotations().size(), 1u) << c.cas;
    const Json objet = modele_.annotations().front()->toJson();
    EXPECT_EQ(objet["type"], "fleche") << c.cas;
    // Two image pixels are one screen pixel at this scale, the precision a mouse position can be
    // expected to keep.
    EXPECT_NEAR(objet["x1"].get<double>(), debut.x(), 2) << c.cas;
    EXPECT_NEAR(objet["y1"].get<double>(), debut.y(), 2) << c.cas;
    EXPECT_NEAR(objet["x2"].get<double>(), fin.x(), 2) << c.cas;
    EXPECT_NEAR(objet["y2"].get<double>(), fin.y(), 2) << c.cas;
  }
}

}  // namespace
}  // namespace quillax
