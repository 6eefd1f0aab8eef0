// A capture taller than three screens opens at the view's width, scrolled from its top, and
// is drawn on where the pointer is once scrolled; any other one fills the view as before.
#include <gtest/gtest.h>

#include <QScreen>
#include <QScrollBar>
#include <QTest>

#include "ecrans/editeur/vue_haute.hpp"
#include "moteur_editeur.hpp"

namespace quillax {
namespace {

class VueHauteTest : public testing::Test {
 protected:
  VueHaute* vue(test::EditeurOuvert& ouvert) { return ouvert.editeur()->findChild<VueHaute*>(); }
  int ecran() const {
    const QScreen* s = QGuiApplication::primaryScreen();
    return qRound(s->geometry().height() * s->devicePixelRatio());
  }
  test::MoteurEditeur moteur_;
};

// 1920 wide: more bytes than Qt's reader takes by default, as any scrolling capture.
TEST_F(VueHauteTest, PageHauteAuLargeDepuisLeHaut) {
  const Capture capture = moteur_.importer(test::imageEssai(1920, 3 * ecran() + 50));
  test::EditeurOuvert ouvert(capture, moteur_.api());
  VueHaute* v = vue(ouvert);
  ASSERT_NE(v, nullptr);
  ASSERT_TRUE(v->haute());
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->verticalScrollBar()->maximum() > 0; }, 5000)) << "la vue défile";
  EXPECT_EQ(v->verticalScrollBar()->value(), 0);
  const double largeur = v->viewport()->width() - 2 * CanvasEditeur::marge;
  EXPECT_NEAR(ouvert.canvas()->echelle(), std::min(4.0, largeur / 1920), 1e-6) << "à la largeur de la vue";

  // Scrolled half way, a drag lands on the rows in view.
  v->verticalScrollBar()->setValue(v->verticalScrollBar()->maximum() / 2);
  const QPointF milieu = ouvert.image(ouvert.canvas()->mapFrom(v->viewport(), v->viewport()->rect().center()));
  EXPECT_GT(milieu.y(), capture.hauteur / 4.0);
  EXPECT_LT(milieu.y(), capture.hauteur * 3 / 4.0);
}

// An opaque tall page is held at 3 bytes a pixel; a transparent one, and any ordinary capture,
// as they were decoded. Every one keeps its pixels, alpha included.
TEST_F(VueHauteTest, LesPixelsDeLImageRestentCeuxDeLImport) {
  struct Cas {
    bool haute;
    bool transparente;
    int octets;
  };
  const Cas cas[] = {{true, false, 3}, {true, true, 4}, {false, false, 4}, {false, true, 4}};
  for (const Cas& c : cas) {
    QImage image = test::imageEssai(c.haute ? 1920 : 900, c.haute ? 3 * ecran() + 50 : 500);
    if (c.transparente) {
      image = image.convertToFormat(QImage::Format_ARGB32);
      for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); ++x) image.setPixel(x, y, qRgba(x % 256, y % 256, 40, x % 200));
    }
    test::EditeurOuvert ouvert(moteur_.importer(image), moteur_.api());
    const QImage& tenue = ouvert.editeur()->image();
    ASSERT_FALSE(tenue.isNull());
    EXPECT_EQ(tenue.depth(), 8 * c.octets) << c.haute << c.transparente;
    EXPECT_EQ(tenue.hasAlphaChannel(), c.transparente);
    EXPECT_EQ(tenue.convertToFormat(QImage::Format_ARGB32), image.convertToFormat(QImage::Format_ARGB32))
        << c.haute << c.transparente;
  }
}

// Painted band by band (too tall to keep its whole scaled copy), the page shows, wherever it
// is scrolled to, the rows under the view.
TEST_F(VueHauteTest, LaVueMontreLesLignesOuElleEstDefilee) {
  const QImage image = test::imageEssai(1920, std::max(20000, 3 * ecran() + 50));
  test::EditeurOuvert ouvert(moteur_.importer(image), moteur_.api());
  VueHaute* v = vue(ouvert);
  ASSERT_TRUE(QTest::qWaitFor([&] { return v->verticalScrollBar()->maximum() > 0; }, 5000));
  for (const double part : {0.0, 0.37, 1.0}) {
    v->verticalScrollBar()->setValue(static_cast<int>(v->verticalScrollBar()->maximum() * part));
    const QImage vue = v->viewport()->grab().toImage();
    const QRect bloc = QRect(QPoint(), QSize(300, 160)).translated(v->viewport()->rect().center() - QPoint(150, 80));
    double ecart = 0;
    for (int y = bloc.top(); y <= bloc.bottom(); ++y)
      for (int x = bloc.left(); x <= bloc.right(); ++x) {
        const QPoint point = ouvert.image(ouvert.canvas()->mapFrom(v->viewport(), QPoint(x, y))).toPoint();
        const QRgb attendu = image.pixel(std::min(point.x(), image.width() - 1), std::min(point.y(), image.height() - 1));
        ecart += std::abs(qGreen(vue.pixel(x, y)) - qGreen(attendu)) + std::abs(qBlue(vue.pixel(x, y)) - qBlue(attendu));
      }
    // Scaled to the view's width, edges are averaged: a band drawn a few rows off would give
    // tens of levels on the squares' edges and the rows' gradient.
    EXPECT_LT(ecart / (2.0 * bloc.width() * bloc.height()), 12) << "défilée à " << part;
  }
}

TEST_F(VueHauteTest, CaptureOrdinaireDansLaVue) {
  const Capture capture = moteur_.importer(test::imageEssai(1000, 600));
  test::EditeurOuvert ouvert(capture, moteur_.api());
  VueHaute* v = vue(ouvert);
  ASSERT_NE(v, nullptr);
  EXPECT_FALSE(v->haute());
  QTest::qWait(100);
  EXPECT_EQ(v->verticalScrollBar()->maximum(), 0);
  EXPECT_EQ(ouvert.canvas()->height(), v->viewport()->height());
}

}  // namespace
}  // namespace quillax
