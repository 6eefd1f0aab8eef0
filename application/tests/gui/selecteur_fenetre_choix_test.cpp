/*
 * Drives the window picker with synthetic hover, scroll, click and key events against the
 * fixture's own HTTP server. The first two tests set the server's answers with `lister`, open the
 * dialog and wait for the grid before touching a card, since the listing and the previews arrive
 * while the event loop runs. How often something was fetched is read from the server's request
 * log, not from the widgets. The last test goes through `choisirFenetre` instead and checks what
 * its caller receives for each way of ending the dialog.
 */
#include <gtest/gtest.h>

#include <QTest>
#include <QEnterEvent>
#include <QScrollBar>

#include "ecrans/selecteur_fenetre/selecteur_fenetre.hpp"
#include "gui/selecteur_fenetre_fixture.hpp"
#include "support/attente.hpp"

namespace quillax {
namespace {

using test::Etat;
using test::SelecteurFenetre;

TEST_F(SelecteurFenetre, BordureAuSurvol) {
  lister(1);
  auto dialogue = ouvrir();
  ASSERT_TRUE(grilleMontree(*dialogue));
  CarteFenetre* carte = cartes(*dialogue).first();
  EXPECT_EQ(carte->cursor().shape(), Qt::PointingHandCursor);
  const QColor repos = carte->couleurBordure();
  EXPECT_NEAR(repos.alphaF(), 0.12, 0.01);
  // Sent straight to the card, so the result does not depend on where the real pointer happens to
  // be.
  QEnterEvent entree(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
  QCoreApplication::sendEvent(carte, &entree);
  EXPECT_TRUE(carte->survolee());
  EXPECT_EQ(carte->couleurBordure(), carte->palette().color(QPalette::Highlight));
  const QImage survolee = carte->grab().toImage();
  // Row 1 is the second row from the top, so a border one pixel thick would fail here.
  EXPECT_EQ(survolee.pixelColor(carte->width() / 2, 1).rgb(), carte->palette().color(QPalette::Highlight).rgb())
      << "2 pixels d'accent";
  QEvent sortie(QEvent::Leave);
  QCoreApplication::sendEvent(carte, &sortie);
  EXPECT_FALSE(carte->survolee());
  EXPECT_EQ(carte->couleurBordure(), repos);
}

// Previews are asked for as their cards come into view, once per listing: scrolling back
// asks nothing again, a refresh asks again.
TEST_F(SelecteurFenetre, ApercusUneFoisParListe) {
  lister(30);
  auto dialogue = ouvrir();
  ASSERT_TRUE(grilleMontree(*dialogue));
  ASSERT_TRUE(apercusArrives(*dialogue));
  const int premiers = enVue(*dialogue);
  // Both bounds matter: with no card in view nothing is tested, and with all 30 in view scrolling
  // would reveal nothing new.
  ASSERT_GT(premiers, 0);
  ASSERT_LT(premiers, 30);
  auto demandes = demandesApercu();
  EXPECT_EQ(static_cast<int>(demandes.size()), premiers);
  for (const auto& [id, nombre] : demandes) EXPECT_EQ(nombre, 1) << id;

  QScrollBar* defilement = dialogue->grille()->verticalScrollBar();
  defilement->setValue(defilement->maximum());
  ASSERT_TRUE(apercusArrives(*dialogue));
  // Card 30 is the last one, so its request proves that the scroll reached the bottom;
  // `apercusArrives` looks at card states only.
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesApercu().count(30) == 1; }, 10000));
  defilement->setValue(0);
  ASSERT_TRUE(apercusArrives(*dialogue));
  // The map's size counts distinct ids, not requests. Cards that the jump to the bottom skipped
  // need not be in it.
  const int apresDefilement = static_cast<int>(demandesApercu().size());
  EXPECT_GT(apresDefilement, premiers);

  actualiser(*dialogue);
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesListe() == 2 && !cartes(*dialogue).isEmpty(); }, 10000));
  ASSERT_TRUE(apercusArrives(*dialogue));
  // `demandesApercu` returns a fresh map, so indexing an id not yet asked for gives 0 and the wait
  // goes on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesApercu()[1] >= 2; }, 10000));
  demandes = demandesApercu();
  // The refreshed grid asks again for its top cards, whose ids are already in the map, so the
  // number of distinct ids stays the same.
  EXPECT_EQ(static_cast<int>(demandes.size()), apresDefilement);
  for (const auto& [id, nombre] : demandes) {
    // Seen at the top in both listings, or only after scrolling in the first.
    EXPECT_EQ(nombre, id <= premiers ? 2 : 1) << id;
  }
}

TEST_F(SelecteurFenetre, ReponseDuChoix) {
  enum class Geste { carte, annuler, echap, parentSupprime };
  const struct {
    const char* nom;
    Geste geste;
    std::optional<std::int64_t> choix;
  } cas[] = {{"carte", Geste::carte, 2}, {"Annuler", Geste::annuler, std::nullopt},
             {"Échap", Geste::echap, std::nullopt}, {"parent supprimé", Geste::parentSupprime, std::nullopt}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    lister(3);
    auto parent = std::make_unique<QWidget>();
    parent->show();
    Tache<std::optional<ChoixFenetre>> tache = choisirFenetre(api_, parent.get());
    // Looked up before any event loop turn, so `choisirFenetre` has to create the dialog under
    // `parent` during the call itself.
    DialogueFenetres* dialogue = parent->findChild<DialogueFenetres*>();
    ASSERT_NE(dialogue, nullptr);
    ASSERT_TRUE(grilleMontree(*dialogue));
    switch (c.geste) {
      case Geste::carte: QTest::mouseClick(cartes(*dialogue)[1], Qt::LeftButton); break;
      case Geste::annuler: QTest::mouseClick(test::bouton(dialogue, QStringLiteral("Annuler")), Qt::LeftButton); break;
      case Geste::echap: QTest::keyClick(dialogue, Qt::Key_Escape); break;
      // The dialog is a child of `parent` and dies with it: `dialogue` dangles from here on and
      // must not be used below.
      case Geste::parentSupprime: parent.reset(); break;
    }
    const std::optional<ChoixFenetre> reponse = test::attendre(tache);
    // There are two levels of optional: the outer one says whether a choice was made, the inner
    // `fenetre` which window it was.
    const std::optional<Fenetre> choix = reponse ? reponse->fenetre : std::nullopt;
    EXPECT_EQ(reponse.has_value(), c.choix.has_value());
    EXPECT_EQ(choix.has_value(), c.choix.has_value());
    if (choix && c.choix) {
      EXPECT_EQ(choix->id, *c.choix);
      EXPECT_EQ(choix->application, "Application 2");
    }
    if (parent) {
      EXPECT_TRUE(QTest::qWaitFor([&] { return parent->findChild<DialogueFenetres*>() == nullptr; }, 10000));
    }
  }
}

}  // namespace
}  // namespace quillax
