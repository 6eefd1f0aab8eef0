/*
 * Checks how tiles are placed in columns and when they are announced as visible. The first two
 * tests drive the layout alone, with a rectangle set by hand, so the expected pixels depend on no
 * window. The last shows the whole scrolling grid, where the same column rule decides which tiles
 * are in view, and follows the signals as the scroll bar moves.
 */
#include <gtest/gtest.h>

#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <vector>

#include "composants/grille_tuiles.hpp"

namespace quillax {
namespace {

struct Place {
  int x, largeur;
};

// As many columns as fit without a tile wider than 250, the row filled edge to edge.
TEST(GrilleTuiles, ColonnesEtLargeurs) {
  // The column count is the smallest that keeps tiles within 250 with gaps of 10: 510 holds two of
  // exactly 250, while 520 would need 255 each and so takes three. There 500 / 3 is not whole, so
  // the tile edges are rounded and the widths come out as 167, 166, 167, which still add up to the
  // full row.
  const struct {
    int largeur;
    std::vector<Place> rangee;
  } cas[] = {
      {250, {{0, 250}}},
      {200, {{0, 200}}},
      {251, {{0, 121}, {131, 120}}},
      {510, {{0, 250}, {260, 250}}},
      {520, {{0, 167}, {177, 166}, {353, 167}}},
      {780, {{0, 188}, {198, 187}, {395, 188}, {593, 187}}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    DispositionTuiles disposition(250, 204, 10);
    QWidget parent;
    std::vector<QWidget*> tuiles;
    // One tile more than the row holds, so that the last must wrap to a second row at y = 204 + 10
    // = 214.
    for (std::size_t i = 0; i < c.rangee.size() + 1; ++i) {
      tuiles.push_back(new QWidget(&parent));
      disposition.addWidget(tuiles.back());
    }
    EXPECT_EQ(disposition.colonnesPour(c.largeur), static_cast<int>(c.rangee.size()));
    disposition.setGeometry(QRect(0, 0, c.largeur, 1000));
    for (std::size_t i = 0; i < c.rangee.size(); ++i) {
      SCOPED_TRACE(i);
      EXPECT_EQ(tuiles[i]->geometry(), QRect(c.rangee[i].x, 0, c.rangee[i].largeur, 204));
    }
    EXPECT_EQ(tuiles.back()->geometry(), QRect(0, 214, c.rangee[0].largeur, 204)) << "ligne suivante";
    EXPECT_EQ(disposition.heightForWidth(c.largeur), 2 * 204 + 10);
  }
}

TEST(GrilleTuiles, MargesEtHauteur) {
  DispositionTuiles disposition(270, 220, 12);
  disposition.setContentsMargins(14, 14, 14, 14);
  QWidget parent;
  for (int i = 0; i < 7; ++i) disposition.addWidget(new QWidget(&parent));
  // 600 wide: 572 inside, three columns, three rows.
  EXPECT_EQ(disposition.heightForWidth(600), 28 + 3 * 220 + 2 * 12);
  disposition.setGeometry(QRect(0, 0, 600, 800));
  EXPECT_EQ(disposition.itemAt(0)->geometry().topLeft(), QPoint(14, 14));
  // QRect::right() is the last pixel inside, x + width - 1, which explains the final 1.
  EXPECT_EQ(disposition.itemAt(2)->geometry().right(), 600 - 14 - 1);
}

// Tiles announce themselves as they come into view, again after leaving it.
TEST(GrilleTuiles, DefilementEtTuilesEnVue) {
  GrilleTuiles grille(250, 204, 10);
  for (int i = 0; i < 20; ++i) grille.ajouter(new QWidget);
  QSignalSpy entrees(&grille, &GrilleTuiles::tuileEnVue);
  // The scroll bar's width is added so that 520 remain for the tiles, the three-column case above.
  // Rows start at 0, 214 and 428, so a height of 300 reaches two rows, or 6 tiles.
  grille.resize(520 + grille.verticalScrollBar()->sizeHint().width(), 300);
  grille.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return !entrees.isEmpty(); }, 5000));
  QCoreApplication::processEvents();
  // Three columns, the first row whole and the second partly in view.
  EXPECT_EQ(grille.colonnes(), 3);
  EXPECT_EQ(entrees.size(), 6);
  const QList<QWidget*> tuiles = grille.tuiles();
  EXPECT_TRUE(grille.enVue(tuiles[5]));
  EXPECT_FALSE(grille.enVue(tuiles[6]));
  EXPECT_GT(grille.verticalScrollBar()->maximum(), 0);

  entrees.clear();
  grille.verticalScrollBar()->setValue(grille.verticalScrollBar()->maximum());
  EXPECT_FALSE(grille.enVue(tuiles[0]));
  EXPECT_TRUE(grille.enVue(tuiles[19]));
  QList<QWidget*> arrivees;
  for (const auto& entree : entrees) arrivees << entree[0].value<QWidget*>();
  EXPECT_TRUE(arrivees.contains(tuiles[19]));
  EXPECT_FALSE(arrivees.contains(tuiles[0]));

  entrees.clear();
  // Tile 0 left the view when the grid was scrolled down, so it is announced again, and ahead of
  // the others.
  grille.verticalScrollBar()->setValue(0);
  ASSERT_FALSE(entrees.isEmpty());
  EXPECT_EQ(entrees[0][0].value<QWidget*>(), tuiles[0]);

  grille.vider();
  EXPECT_TRUE(grille.tuiles().isEmpty());
}

}  // namespace
}  // namespace quillax
