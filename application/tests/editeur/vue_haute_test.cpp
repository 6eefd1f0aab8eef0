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
