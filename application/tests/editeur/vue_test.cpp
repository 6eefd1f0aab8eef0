// The editor's zoom and pan: the view's scale and corner as tables, then the canvas driven by
// the wheel, the keys and the middle button, drawing at any zoom in image pixels.
#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>

#include "annotations/apercu_flou.hpp"
#include "annotations/rendu.hpp"
#include "ecrans/editeur/barre_options.hpp"
#include "ecrans/editeur/canvas_editeur.hpp"
#include "ecrans/editeur/vue_editeur.hpp"
#include "editeur/moteur_editeur.hpp"

namespace quillax {
namespace {

using namespace annotations;

// Compares each axis within 1e-6. A failure is reported at these lines whoever called, so `cas` is
// what tells the cases apart.
void prochePoint(QPointF a, QPointF b, const char* cas) {
  EXPECT_NEAR(a.x(), b.x(), 1e-6) << cas;
  EXPECT_NEAR(a.y(), b.y(), 1e-6) << cas;
}

TEST(VueEditeur, EchelleEtCoinSelonLeZoomEtLeDeplacement) {
  // A 2000 × 1200 image in a 1000 × 600 region: fitted at 0.5.
  const QSizeF zone(1000, 600), image(2000, 1200);
  // `echelle` is region pixels per image pixel, and `origine` is where the image's top left corner
  // falls in the region, negative once it is scrolled out.
  struct Cas {
    const char* nom;
    std::function<void(VueEditeur&)> gestes;
    double echelle;
    QPointF origine;
  };
  // zoomerA sets a scale while zoomer multiplies the current one; both hold the point given. The
  // centre (500,300) shows image point (1000,600), so at 4 the corner is 500 - 4000 = -3500 and
  // 300 - 2400 = -2100. The corner is then held so that no gap opens at an edge: centring on
  // (100,100) at 1 would ask for (400,200) and gives (0,0).
  const Cas cas[] = {
      {"ajustée", [](VueEditeur&) {}, 0.5, {0, 0}},
      {"100 % au centre", [](VueEditeur& v) { v.zoomerA(1, {500, 300}); }, 1, {-500, -300}},
      {"x2 autour du coin", [](VueEditeur& v) { v.zoomer(2, {0, 0}); }, 1, {0, 0}},
      {"x2 autour du bas droit", [](VueEditeur& v) { v.zoomer(2, {1000, 600}); }, 1, {-1000, -600}},
      {"400 % puis déplacée", [](VueEditeur& v) { v.zoomerA(4, {500, 300}); v.deplacer({300, -200}); }, 4,
       {-3500 + 300, -2100 - 200}},
      {"déplacée au-delà du bord", [](VueEditeur& v) { v.zoomerA(2, {0, 0}); v.deplacer({500, 500}); }, 2, {0, 0}},
      {"jamais plus petite que l'ajustement", [](VueEditeur& v) { v.zoomer(0.01, {500, 300}); }, 0.5, {0, 0}},
      {"au plus 32", [](VueEditeur& v) { v.zoomerA(100, {0, 0}); }, VueEditeur::ECHELLE_MAX, {0, 0}},
      {"centrée sur un point à 200 %", [](VueEditeur& v) { v.zoomerA(1, {0, 0}); v.centrerSur({1000, 600}); }, 1,
       {-500, -300}},
      {"centrée près du bord", [](VueEditeur& v) { v.zoomerA(1, {0, 0}); v.centrerSur({100, 100}); }, 1, {0, 0}},
      {"ajustée de nouveau", [](VueEditeur& v) { v.zoomerA(3, {10, 10}); v.ajuster(); }, 0.5, {0, 0}},
  };
  for (const Cas& c : cas) {
    VueEditeur vue;
    // The sizes come before the gestures, since the fitted scale that zoomer starts from is worked
    // out from them.
    vue.disposer(zone, image);
    c.gestes(vue);
    EXPECT_DOUBLE_EQ(vue.echelle(), c.echelle) << c.nom;
    prochePoint(vue.origine(), c.origine, c.nom);
    // Pointer positions map to image pixels and back at any zoom.
    for (const QPointF p : {QPointF(0, 0), QPointF(123.5, 456.25), QPointF(1000, 600)})
      prochePoint(vue.versRegion(vue.versImage(p)), p, c.nom);
  }
}

TEST(VueEditeur, ZoomAutourDuPointeurEtPetiteImageCentree) {
  VueEditeur vue;
  vue.disposer({1000, 600}, {2000, 1200});
  // Both turns act on the same view, so the second one zooms around another point from a view
  // already zoomed and shifted.
  for (const QPointF pointeur : {QPointF(100, 80), QPointF(640, 410)}) {
    const QPointF dessous = vue.versImage(pointeur);
    vue.zoomer(VueEditeur::PAS_ZOOM, pointeur);
    prochePoint(vue.versImage(pointeur), dessous, "le point sous le pointeur reste sous lui");
  }
  EXPECT_FALSE(vue.ajustee());
  EXPECT_TRUE(vue.debordante());
  // Zoomed, a larger region keeps the scale.
  const double echelle = vue.echelle();
  // Fitted, this region would give 1200 / 2000 = 0.6; the zoomed view keeps its own scale instead.
  vue.disposer({1200, 800}, {2000, 1200});
  EXPECT_DOUBLE_EQ(vue.echelle(), echelle);

  // A 330 × 140 capture, fitted 3 times larger (at most 4): 100 % makes it smaller, still centred.
  VueEditeur petite;
  // The width decides: 1000 / 330 is about 3.03, and 600 / 140 about 4.29.
  petite.disposer({1000, 600}, {330, 140});
  EXPECT_NEAR(petite.echelle(), 1000.0 / 330, 1e-9);
  petite.zoomerA(1, {500, 300});
  EXPECT_DOUBLE_EQ(petite.echelle(), 1);
  // Half of the room left on each axis: (1000 - 330) / 2 = 335 and (600 - 140) / 2 = 230.
  prochePoint(petite.origine(), QPointF(335, 230), "centrée");
  EXPECT_FALSE(petite.debordante());
  petite.deplacer({50, 50});
  prochePoint(petite.origine(), QPointF(335, 230), "rien à déplacer");
  // The lower limit is the smaller of the fitted scale and 1. Here that is 1, while the 2000 ×
  // 1200 image above stops at its fitted 0.5.
  petite.zoomer(0.5, {500, 300});
  EXPECT_DOUBLE_EQ(petite.echelle(), 1) << "pas plus petite que 100 % ni que l'ajustement";
}

// Answers the canvas's request for a text with none, so that no dialog is needed in these tests.
Tache<std::optional<QString>> sansTexte(std::optional<QString>) { co_return std::nullopt; }

// Drives a real canvas with events sent straight to it. They are handled before sendEvent returns,
// so each expectation can follow its gesture without waiting.
class CanvasZoom : public testing::Test {
 protected:
  void SetUp() override {
    // The margins are added on both sides to leave a drawing region of exactly 1000 × 600, in
    // which the image fits at 0.5.
    canvas_.resize(1000 + 2 * CanvasEditeur::marge, 600 + 2 * CanvasEditeur::marge);
    modele_.charger({}, image_.size());
    canvas_.definirImages(image_, creerImagePixelisee(image_), ApercuFlou(image_));
    // A fatal failure in SetUp keeps the test body from running, so no test goes on from another
    // scale.
    ASSERT_DOUBLE_EQ(canvas_.echelle(), 0.5);
  }
  // The canvas's origin counts from the drawing region and not from the widget, hence the margin
  // added last.
  QPointF versWidget(QPointF image) const {
    return canvas_.origine() + image * canvas_.echelle() + QPointF(CanvasEditeur::marge, CanvasEditeur::marge);
  }
  // `bouton` is the button that changed and `boutons` those held after the event: a move has none
  // changed, and a release has none left.
  void souris(QEvent::Type type, QPointF ou, Qt::MouseButton bouton, Qt::MouseButtons boutons) {
    QMouseEvent evenement(type, ou, canvas_.mapToGlobal(ou), bouton, boutons, Qt::NoModifier);
    QCoreApplication::sendEvent(&canvas_, &evenement);
  }
  void molette(QPointF ou, int crans, Qt::KeyboardModifiers modificateurs) {
    // Qt counts a wheel in eighths of a degree, 120 for a usual notch. The pixel delta stays
    // empty, as with a plain mouse wheel.
    QWheelEvent evenement(ou, canvas_.mapToGlobal(ou), QPoint(), QPoint(0, 120 * crans), Qt::NoButton, modificateurs,
                          Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(&canvas_, &evenement);
  }
  void glisser(QPointF de, QPointF a, Qt::MouseButton bouton) {
    souris(QEvent::MouseButtonPress, de, bouton, bouton);
    souris(QEvent::MouseMove, (de + a) / 2, Qt::NoButton, bouton);
    souris(QEvent::MouseMove, a, Qt::NoButton, bouton);
    souris(QEvent::MouseButtonRelease, a, bouton, Qt::NoButton);
  }

  QImage image_ = test::imageEssai(2000, 1200).convertToFormat(QImage::Format_ARGB32_Premultiplied);
  ModeleEditeur modele_;
  // Declared after the model it works on, so it is built after it and destroyed before it.
  CanvasEditeur canvas_{modele_, sansTexte};
};

// Drawn after zooming and panning, a rectangle lands on the image pixels under the pointer.
TEST_F(CanvasZoom, MoletteEtBoutonDuMilieuPuisDessinEnPixelsDeLImage) {
  const QPointF pointeur(300, 200);
  // The reverse of versWidget at the fitted scale of 0.5. It has to be taken before the wheel
  // turns, to know which image point must stay under the pointer.
  const QPointF dessous = (pointeur - QPointF(CanvasEditeur::marge, CanvasEditeur::marge) - canvas_.origine()) / 0.5;
  molette(pointeur, 3, Qt::ControlModifier);
  EXPECT_NEAR(canvas_.echelle(), 0.5 * std::pow(VueEditeur::PAS_ZOOM, 3), 1e-9);
  prochePoint(versWidget(dessous), pointeur, "autour du pointeur");
  const QPointF origine = canvas_.origine();
  glisser({500, 400}, {400, 250}, Qt::MiddleButton);
  prochePoint(canvas_.origine(), origine + QPointF(-100, -150), "déplacée du glissé");
  EXPECT_TRUE(modele_.annotations().empty()) << "le bouton du milieu ne dessine pas";
  // Without Ctrl, one notch down moves the image up by 48 pixels and leaves the scale alone.
  molette({500, 300}, -1, Qt::NoModifier);
  prochePoint(canvas_.origine(), origine + QPointF(-100, -150 - 48), "la molette seule fait défiler");

  modele_.choisirOutil(Outil::rectangle);
  const QPointF a(700, 500), b(900, 640);  // image pixels
  // The ends are turned into widget positions at the current zoom and pan, so the model receives
  // the image pixels only if the canvas undoes both.
  glisser(versWidget(a), versWidget(b), Qt::LeftButton);
  ASSERT_EQ(modele_.annotations().size(), 1u);
  const QRectF bornes = modele_.annotations().front()->bornes();
  EXPECT_NEAR(bornes.left(), a.x(), 0.5);
  EXPECT_NEAR(bornes.top(), a.y(), 0.5);
  EXPECT_NEAR(bornes.right(), b.x(), 0.5);
  EXPECT_NEAR(bornes.bottom(), b.y(), 0.5);
}

TEST_F(CanvasZoom, TouchesEtEspacePourDeplacer) {
  canvas_.setFocus();
  struct Cas {
    Qt::Key touche;
    double echelle;
  };
  const double pas = VueEditeur::PAS_ZOOM;
  // The keys are pressed in turn on the same canvas, so the scales build up: two steps in, one
  // out, then one image pixel per screen pixel, then fitted. Plus and Equal both zoom in.
  const Cas cas[] = {{Qt::Key_Plus, 0.5 * pas}, {Qt::Key_Equal, 0.5 * pas * pas}, {Qt::Key_Minus, 0.5 * pas},
                     {Qt::Key_1, 1 / canvas_.devicePixelRatioF()}, {Qt::Key_0, 0.5}};
  for (const Cas& c : cas) {
    QTest::keyClick(&canvas_, c.touche, Qt::ControlModifier);
    EXPECT_NEAR(canvas_.echelle(), c.echelle, 1e-9) << c.touche;
  }
  // Back to 100 % first: a fitted image has no room to move, and the pan below would show nothing.
  QTest::keyClick(&canvas_, Qt::Key_1, Qt::ControlModifier);
  const QPointF origine = canvas_.origine();
  modele_.choisirOutil(Outil::rectangle);
  // Pressed and released apart, as keyClick would let the key go before the drag.
  QTest::keyPress(&canvas_, Qt::Key_Space);
  glisser({600, 400}, {500, 300}, Qt::LeftButton);
  QTest::keyRelease(&canvas_, Qt::Key_Space);
  prochePoint(canvas_.origine(), origine + QPointF(-100, -100), "Espace+glissé déplace");
  EXPECT_TRUE(modele_.annotations().empty()) << "et ne dessine pas";
  glisser({600, 400}, {500, 300}, Qt::LeftButton);
  EXPECT_EQ(modele_.annotations().size(), 1u) << "Espace relâchée, le glissé dessine";
}

TEST_F(CanvasZoom, LeControleMontreLePourcentageEtOffre100EtAjuster) {
  BarreOptions barre(modele_, {});
  barre.relierVue(&canvas_);
  QToolButton* zoom = barre.boutonZoom();
  ASSERT_NE(zoom, nullptr);
  // The label counts screen pixels: a scale of 0.5 reads 50 % at a pixel ratio of 1 and 100 % at
  // 2.
  EXPECT_EQ(zoom->text(), QStringLiteral("%1 %").arg(std::lround(50 * canvas_.devicePixelRatioF())));
  const QList<QAction*> actions = zoom->menu()->actions();
  ASSERT_EQ(actions.size(), 2);
  EXPECT_EQ(actions[0]->text(), QStringLiteral("100 %"));
  EXPECT_EQ(actions[1]->text(), QStringLiteral("Ajuster"));
  actions[0]->trigger();
  EXPECT_EQ(zoom->text(), QStringLiteral("100 %"));
  molette({300, 300}, 1, Qt::ControlModifier);
  EXPECT_EQ(zoom->text(), QStringLiteral("125 %"));
  actions[1]->trigger();
  EXPECT_DOUBLE_EQ(canvas_.echelle(), 0.5);
  EXPECT_TRUE(canvas_.vue().ajustee());
  // Fitted, a new size fits again.
  canvas_.show();
  // Qt holds back the resize event of a hidden widget, so the canvas is shown first for the new
  // size to act at once. Half the region halves the fitted scale to 0.25.
  canvas_.resize(500 + 2 * CanvasEditeur::marge, 300 + 2 * CanvasEditeur::marge);
  EXPECT_DOUBLE_EQ(canvas_.echelle(), 0.25);
  EXPECT_EQ(zoom->text(), QStringLiteral("%1 %").arg(std::lround(25 * canvas_.devicePixelRatioF())));
}

TEST_F(CanvasZoom, BarresDeDefilementUneFoisLImagePlusGrandeQueLaVue) {
  QScrollBar* h = canvas_.barreHorizontale();
  QScrollBar* v = canvas_.barreVerticale();
  // Asked relative to the canvas because the canvas itself is never shown here, and isVisible
  // would then be false in every case.
  EXPECT_FALSE(h->isVisibleTo(&canvas_));
  EXPECT_FALSE(v->isVisibleTo(&canvas_));
  canvas_.centPourCent();  // 2000 × 1200 in 1000 × 600, centred
  ASSERT_TRUE(h->isVisibleTo(&canvas_));
  ASSERT_TRUE(v->isVisibleTo(&canvas_));
  // A bar's range is the part of the image that does not fit: 2000 - 1000 and 1200 - 600. Its
  // value is the origin with the sign turned, so a centred image stands at 500 and 300.
  EXPECT_EQ(h->maximum(), 1000);
  EXPECT_EQ(v->maximum(), 600);
  EXPECT_EQ(h->value(), 500);
  EXPECT_EQ(v->value(), 300);
  EXPECT_EQ(h->pageStep(), 1000);
  // Moving one bar must leave the other axis where it was, here at -300.
  h->setValue(800);
  prochePoint(canvas_.origine(), QPointF(-800, -300), "la barre déplace l'image");
  v->setValue(0);
  prochePoint(canvas_.origine(), QPointF(-800, 0), "la barre verticale aussi");
  // Ten steps out would go far below the fitted scale; the zoom stops there, and the bars go with
  // it.
  canvas_.zoomerPas(-10);
  EXPECT_FALSE(h->isVisibleTo(&canvas_)) << "ajustée, plus rien à faire défiler";
  // Inside the margin, clear of the drawing region.
  canvas_.centPourCent();
  EXPECT_GE(h->geometry().top(), canvas_.height() - CanvasEditeur::marge);
  EXPECT_GE(v->geometry().left(), canvas_.width() - CanvasEditeur::marge);
}

}  // namespace
}  // namespace quillax
