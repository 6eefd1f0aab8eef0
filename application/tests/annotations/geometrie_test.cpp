/*
 * Checks the geometry of the annotation kinds: bounds, hit tests, moves, rectangle normalisation
 * and text layout. The first three run through the common `Annotation` interface over tables of
 * cases, with the object's JSON in the failure messages to identify the case. The small builders
 * below fill in the arguments that the geometry cases seldom vary. Text is checked by ratios
 * between layouts, since exact sizes depend on the installed font.
 */
#include <gtest/gtest.h>

#include <memory>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/texte.hpp"
#include "impression.hpp"

namespace quillax::annotations {
namespace {

// The width of 4 matters to the hit tests, which add it to the tolerance; `false` makes a plain
// line, not an arrow.
std::shared_ptr<Annotation> ligne(QPointF debut, QPointF fin, double epaisseur = 4) {
  return std::make_shared<Ligne>(debut, fin, false, couleurParDefaut, epaisseur);
}

std::shared_ptr<Annotation> forme(QRectF rect) {
  return std::make_shared<Forme>(rect, QStringLiteral("rectangle"));
}

std::shared_ptr<Annotation> crayon(QList<QPointF> points) {
  return std::make_shared<Crayon>(std::move(points));
}

// Lines and pen strokes give sorted bounds, whatever the drawing order: (10, 20) to (0, 5) becomes
// (0, 5) to (10, 20). An empty stroke gives a zero rectangle at the origin. A badge's size is its
// radius: 100 ± 22 gives 78 to 122.
TEST(Bornes, ParGenre) {
  const struct {
    std::shared_ptr<Annotation> objet;
    QRectF attendu;
  } cas[] = {
      {crayon({}), QRectF(0, 0, 0, 0)},
      {crayon({{5, 7}}), QRectF(5, 7, 0, 0)},
      {crayon({{5, 7}, {-1, 9}, {3, 2}}), QRectF(QPointF(-1, 2), QPointF(5, 9))},
      {ligne({10, 20}, {0, 5}), QRectF(QPointF(0, 5), QPointF(10, 20))},
      // Rectangles as stored, even drawn from right to left.
      {forme(QRectF(10, 20, -5, 30)), QRectF(10, 20, -5, 30)},
      {std::make_shared<Masque>(QRectF(1, 2, 3, -4), true), QRectF(1, 2, 3, -4)},
      {std::make_shared<Numero>(QPointF(100, 100), 1, 22),
       QRectF(QPointF(78, 78), QPointF(122, 122))},
  };
  // Edges are compared one by one, so a negative width stays visible: x 10 with width −5 has left
  // 10 and right 5, and must not be normalised on the way.
  for (const auto& c : cas) {
    const QRectF bornes = c.objet->bornes();
    EXPECT_EQ(bornes.left(), c.attendu.left()) << c.objet->toJson().dump();
    EXPECT_EQ(bornes.top(), c.attendu.top()) << c.objet->toJson().dump();
    EXPECT_EQ(bornes.right(), c.attendu.right()) << c.objet->toJson().dump();
    EXPECT_EQ(bornes.bottom(), c.attendu.bottom()) << c.objet->toJson().dump();
  }
}

TEST(Touche, AuxBordsDeChaqueGenre) {
  // Width 4 plus tolerance 8 reaches 12 pixels, the limit included: y = 12 hits and 13 misses. The
  // ends are measured as well, so x = 110 hits past the end at 100 and 113 does not.
  const auto horizontale = ligne({0, 0}, {100, 0});
  // A segment of zero length has no direction to project on. With the same reach of 12, y = 17
  // hits and 17.5 misses.
  const auto point = ligne({5, 5}, {5, 5});
  // The tolerance grows the box on each side while the edges keep their rule: with 0.5 it spans
  // 9.5 to 20.5, so 9.5 is in and 9.4 out.
  const auto carre = forme(QRectF(QPointF(10, 10), QPointF(20, 20)));
  // The point (9, 1) lies far from this diagonal yet hits, while its own end (10, 10) misses at
  // tolerance 0 because it is on the right and bottom edges.
  const auto trait = crayon({{0, 0}, {10, 10}});
  // Follows the same edge rule on its bounding box: 122 is out at tolerance 0, but 77 is in at
  // tolerance 1, being the left edge of the grown box.
  const auto pastille = std::make_shared<Numero>(QPointF(100, 100), 1, 22);
  const struct {
    std::shared_ptr<Annotation> objet;
    QPointF point;
    double tolerance;
    bool attendu;
  } cas[] = {
      // The tolerance plus the whole stroke width, measured to the segment.
      {horizontale, {50, 11}, 8, true},
      {horizontale, {50, 12}, 8, true},
      {horizontale, {50, 13}, 8, false},
      {horizontale, {110, 0}, 8, true},
      {horizontale, {113, 0}, 8, false},
      {horizontale, {-12, 0}, 8, true},
      // Coinciding ends: the distance to that point.
      {point, {5, 17}, 8, true},
      {point, {5, 17.5}, 8, false},
      {point, {17, 5}, 8, true},
      // Left and top edges in, right and bottom out.
      {carre, {10, 10}, 0, true},
      {carre, {19.99, 19.99}, 0, true},
      {carre, {20, 20}, 0, false},
      {carre, {20, 15}, 0, false},
      {carre, {15, 20}, 0, false},
      {carre, {20, 20}, 0.5, true},
      {carre, {9.5, 15}, 0.5, true},
      {carre, {9.4, 15}, 0.5, false},
      // A pen stroke is hit anywhere in its bounding rectangle.
      {trait, {9, 1}, 0, true},
      {trait, {10, 10}, 0, false},
      {pastille, {121.9, 100}, 0, true},
      {pastille, {122, 100}, 0, false},
      {pastille, {77, 100}, 1, true},
  };
  for (const auto& c : cas) {
    EXPECT_EQ(c.objet->touche(c.point, c.tolerance), c.attendu)
        << c.objet->toJson().dump() << " en (" << c.point.x() << ", " << c.point.y()
        << ") tolérance " << c.tolerance;
  }
}

TEST(Deplacer, ChaqueGenreSuitLeVecteur) {
  // The two components differ in sign and size, so swapped axes or a move along one axis would
  // fail.
  const QPointF delta(3, -4.5);
  const struct {
    std::shared_ptr<Annotation> objet;
    std::shared_ptr<Annotation> attendu;
  } cas[] = {
      {crayon({{0, 0}, {10, 2}, {1, 1}}), crayon({{3, -4.5}, {13, -2.5}, {4, -3.5}})},
      {crayon({}), crayon({})},
      {ligne({1, 2}, {5, 6}), ligne({4, -2.5}, {8, 1.5})},
      {std::make_shared<Ligne>(QPointF(0, 0), QPointF(1, 1), true),
       std::make_shared<Ligne>(QPointF(3, -4.5), QPointF(4, -3.5), true)},
      {forme(QRectF(10, 20, -5, 30)), forme(QRectF(13, 15.5, -5, 30))},
      {std::make_shared<Masque>(QRectF(0, 0, 8, 8), false),
       std::make_shared<Masque>(QRectF(3, -4.5, 8, 8), false)},
      {std::make_shared<Texte>(QPointF(7, 7), QStringLiteral("a")),
       std::make_shared<Texte>(QPointF(10, 2.5), QStringLiteral("a"))},
      {std::make_shared<Numero>(QPointF(7, 7), 2), std::make_shared<Numero>(QPointF(10, 2.5), 2)},
  };
  for (const auto& c : cas) {
    // `deplacer` changes the object in place, so its state is noted first for the failure message.
    const std::string avant = c.objet->toJson().dump();
    c.objet->deplacer(delta);
    // Equality covers the rest of the object too: a rectangle keeps its size, even a negative one,
    // and an arrow stays an arrow.
    EXPECT_EQ(*c.objet, *c.attendu) << avant;
  }
}

// A negative size moves the origin to the opposite edge: x 10 with width −5 becomes x 5 with width
// 5. Each axis is handled alone, and a rectangle with no negative size comes back unchanged,
// including an empty one.
TEST(Normaliser, GaucheEtHautSontLesPlusPetits) {
  const struct {
    QRectF rect;
    QRectF attendu;
  } cas[] = {
      {QRectF(10, 20, -5, 30), QRectF(5, 20, 5, 30)},
      {QRectF(10, 20, 5, -30), QRectF(10, -10, 5, 30)},
      {QRectF(10, 20, -5, -30), QRectF(5, -10, 5, 30)},
      {QRectF(1, 2, 3, 4), QRectF(1, 2, 3, 4)},
      {QRectF(1, 2, 0, 0), QRectF(1, 2, 0, 0)},
  };
  for (const auto& c : cas) {
    const QRectF r = _normaliser(c.rect);
    EXPECT_EQ(QRectF(r.x(), r.y(), r.width(), r.height()), c.attendu);
    EXPECT_GE(r.width(), 0);
    EXPECT_GE(r.height(), 0);
  }
}

// Bounds come from the laid-out text: only its own line breaks start new lines.
TEST(BornesTexte, SuiventLaMiseEnPageSansLimiteDeLargeur) {
  // Each call lays out a fresh text at (40, 50), so sizes can be compared without any shared
  // state.
  const auto bornes = [](const char* texte, double taille = 28) {
    return Texte(QPointF(40, 50), QString::fromUtf8(texte), taille).bornes();
  };
  const QRectF court = bornes("ab");
  // The text's position is the top left corner of its bounds, not its baseline.
  EXPECT_EQ(court.topLeft(), QPointF(40, 50));
  EXPECT_GT(court.width(), 0);

  const QRectF long_ =
      bornes("ab cd ef gh ij kl mn op qr st uv wx yz ab cd ef gh ij kl mn op qr st uv");
  // Equal height shows that the 24 groups stayed on one line; wrapping at any width would have
  // added lines.
  EXPECT_DOUBLE_EQ(long_.height(), court.height());
  EXPECT_GT(long_.width(), 20 * court.width());

  const QRectF deux = bornes("ab\nabcdef");
  // Two lines are exactly twice as high, and the width is that of the longer line.
  EXPECT_DOUBLE_EQ(deux.height(), 2 * court.height());
  EXPECT_DOUBLE_EQ(deux.width(), bornes("abcdef").width());

  // The font size is in image pixels, whatever the screen.
  EXPECT_NEAR(bornes("ab", 56).height(), 2 * court.height(), 1);
  // A wide check on the scale: 28 × 1.1 = 30.8, give or take 8.4, leaves room for the metrics of
  // different fonts.
  EXPECT_NEAR(court.height(), 28 * 1.1, 28 * 0.3);
}

}  // namespace
}  // namespace quillax::annotations
