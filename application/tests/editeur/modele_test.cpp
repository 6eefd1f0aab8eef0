// The editor's model driven directly: what each tool's drag and tap makes, the size rules
// and their rollback, the history's limits, and the saved-state flag.
#include <gtest/gtest.h>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/texte.hpp"
#include "ecrans/editeur/modele_editeur.hpp"

namespace quillax {
namespace {

using namespace annotations;

// Plays a whole drag as one update: press at `de`, a single move to `a` whose delta is the full
// offset, then release. The tool is chosen before the press, as the press acts for the tool then
// current. The 8 is the hit tolerance in image pixels, which matters only where the drag may pick
// up an object.
void glisserSur(ModeleEditeur& modele, QPointF de, QPointF a, Outil outil) {
  modele.choisirOutil(outil);
  modele.debutGlisser(de, 8);
  modele.majGlisser(a, a - de);
  modele.finGlisser();
}

class Modele : public testing::Test {
 protected:
  // Each test gets a new fixture, so it starts from an empty, unmodified model. The width of 1000
  // sets thickness 3 and text size 22, figures that later tests expect without choosing them.
  void SetUp() override { modele_.charger({}, QSize(1000, 600)); }

  void glisser(QPointF de, QPointF a, Outil outil) { glisserSur(modele_, de, a, outil); }

  ModeleEditeur modele_;
};

// The height stays at 500 while the width varies, so only the width can account for the results.
// The table also holds both ends: a width of 300 still gives 3 and 20, and one of 8000 gives a
// text size of 64, no more than 2880 does.
TEST_F(Modele, ChargerDonneEpaisseurEtTailleDepuisLaLargeur) {
  const struct {
    int largeur;
    double epaisseur, taille;
  } cas[] = {{2880, 7, 64}, {1000, 3, 22}, {1400, 4, 31}, {300, 3, 20}, {8000, 10, 64}};
  for (const auto& c : cas) {
    ModeleEditeur modele;
    modele.charger({}, QSize(c.largeur, 500));
    EXPECT_EQ(modele.epaisseur(), c.epaisseur) << c.largeur;
    EXPECT_EQ(modele.taille(), c.taille) << c.largeur;
    EXPECT_FALSE(modele.modifie());
  }
}

TEST_F(Modele, ChaqueOutilGlisseFaitSonObjet) {
  const struct {
    Outil outil;
    const char* type;  // nullptr: nothing made
  } cas[] = {
      {Outil::crayon, "crayon"},       {Outil::ligne, "ligne"},   {Outil::fleche, "fleche"},
      {Outil::rectangle, "rectangle"}, {Outil::ellipse, "ellipse"}, {Outil::surligneur, "surligneur"},
      {Outil::flou, "flou"},           {Outil::pixel, "pixel"},   {Outil::texte, nullptr},
      {Outil::numero, nullptr},        {Outil::recadrage, nullptr}, {Outil::selection, nullptr},
  };
  for (const auto& c : cas) {
    ModeleEditeur modele;
    modele.charger({}, QSize(1000, 600));
    modele.choisirCouleur(0xFF2F9E44);
    modele.choisirOutil(c.outil);
    // A drag up and to the left, in two moves. Each delta counts from the previous position, not
    // from the press: (300,300) to (200,250) to (100,200) is (-100,-50) twice.
    modele.debutGlisser({300, 300}, 8);
    modele.majGlisser({200, 250}, {-100, -50});
    modele.majGlisser({100, 200}, {-100, -50});
    modele.finGlisser();
    const std::string nomOutil = nom(c.outil).toStdString();
    // A drag with these tools leaves no annotation, and it must leave no undo entry or modified
    // flag either.
    if (!c.type) {
      EXPECT_TRUE(modele.annotations().empty()) << nomOutil;
      EXPECT_FALSE(modele.modifie()) << nomOutil;
      EXPECT_FALSE(modele.peutAnnuler()) << nomOutil;
      continue;
    }
    ASSERT_EQ(modele.annotations().size(), 1u) << nomOutil;
    const Annotation& objet = *modele.annotations().front();
    EXPECT_EQ(objet.type(), c.type) << nomOutil;
    EXPECT_EQ(objet.couleur, 0xFF2F9E44u) << nomOutil;
    EXPECT_EQ(objet.epaisseur, 3) << nomOutil;
    // The drag ended at its top left corner, so this also checks that reversed corners come out as
    // a proper rectangle. The thickness of 3 does not widen the bounds.
    EXPECT_EQ(objet.bornes(), QRectF(QPointF(100, 200), QPointF(300, 300))) << nomOutil;
    EXPECT_TRUE(modele.modifie()) << nomOutil;
    EXPECT_EQ(modele.entreesHistorique(), 1) << nomOutil;
    EXPECT_EQ(modele.enCours(), nullptr) << nomOutil;
    modele.annuler();
    EXPECT_TRUE(modele.annotations().empty()) << "l'annulation retire " << nomOutil;
  }
  // The press gives one point and the two updates one each, which makes 3, although the second
  // update repeats the position with a zero delta.
  modele_.choisirOutil(Outil::crayon);
  modele_.debutGlisser({10, 10}, 8);
  modele_.majGlisser({11, 10}, {1, 0});
  modele_.majGlisser({11, 10}, {0, 0});
  modele_.finGlisser();
  const auto* crayon = dynamic_cast<const Crayon*>(modele_.annotations().front().get());
  ASSERT_NE(crayon, nullptr);
  EXPECT_EQ(crayon->points.size(), 3) << "un point par mise à jour, sans éclaircissement";
}

TEST_F(Modele, UnObjetTropPetitNeLaissePasDeTrace) {
  // One side of 3 is enough to keep a shape: an arrow of 3 × 0 and a rectangle of 2.9 × 100 stay,
  // while an ellipse of 2.9 × 2.9 goes. The pen is exempt, so a press without movement still
  // leaves its dot.
  const struct {
    const char* cas;
    Outil outil;
    QPointF fin;
    bool garde;
  } cas[] = {
      {"flèche de 2 × 2", Outil::fleche, {102, 102}, false},
      {"flèche de 3 de large", Outil::fleche, {103, 100}, true},
      {"rectangle de 2.9 × 100", Outil::rectangle, {102.9, 200}, true},
      {"ellipse de 2.9 × 2.9", Outil::ellipse, {102.9, 102.9}, false},
      {"masque de 1 × 1", Outil::flou, {101, 101}, false},
      {"crayon sans mouvement", Outil::crayon, {100, 100}, true},
  };
  for (const auto& c : cas) {
    // Each case runs on an untouched model and on one already modified. A rejected object must put
    // the flag back to what it was, and the second run would catch a rollback that simply cleared
    // it.
    for (const bool modifieAvant : {false, true}) {
      ModeleEditeur modele;
      modele.charger({}, QSize(1000, 600));
      if (modifieAvant) {
        // Drawn, undone and redone, this rectangle leaves one object, one undo entry, nothing to
        // redo and the modified flag set.
        glisserSur(modele, {0, 0}, {50, 50}, Outil::rectangle);
        modele.annuler();
        modele.retablir();
      }
      // Counted after the preparation, so the expectations below are differences that hold for
      // both runs.
      const int historique = modele.entreesHistorique();
      const std::size_t objets = modele.annotations().size();
      modele.choisirOutil(c.outil);
      modele.debutGlisser({100, 100}, 8);
      modele.majGlisser(c.fin, c.fin - QPointF(100, 100));
      modele.finGlisser();
      EXPECT_EQ(modele.annotations().size(), objets + (c.garde ? 1u : 0u)) << c.cas;
      EXPECT_EQ(modele.entreesHistorique(), historique + (c.garde ? 1 : 0)) << c.cas;
      EXPECT_EQ(modele.modifie(), c.garde || modifieAvant) << c.cas << " modifié avant " << modifieAvant;
      EXPECT_EQ(modele.entreesRefaire(), 0) << c.cas;
    }
  }
}

TEST_F(Modele, RecadrageDansChaqueDirection) {
  const QPointF depart(300, 300);
  const struct {
    QPointF fin;
    QRectF attendu;
  } cas[] = {
      {{500, 400}, QRectF(QPointF(300, 300), QPointF(500, 400))},
      {{100, 200}, QRectF(QPointF(100, 200), QPointF(300, 300))},
      {{100, 400}, QRectF(QPointF(100, 300), QPointF(300, 400))},
      {{500, 200}, QRectF(QPointF(300, 200), QPointF(500, 300))},
  };
  // The four ends lie in the four quadrants around (300,300). Each crop replaces the one before
  // it, and the result has its corners in order whichever way the drag went.
  for (const auto& c : cas) {
    glisser(depart, c.fin, Outil::recadrage);
    ASSERT_TRUE(modele_.recadrage()) << c.fin.x() << "," << c.fin.y();
    EXPECT_EQ(*modele_.recadrage(), c.attendu);
  }
  EXPECT_FALSE(modele_.modifie()) << "un recadrage choisi n'est pas une modification";
  // A crop needs both sides, unlike a drawn shape: 3 × 100 is dropped although one side is long.
  // The crop from the last loop turn does not come back; the model is left with none.
  glisser(depart, {303, 400}, Outil::recadrage);
  EXPECT_FALSE(modele_.recadrage()) << "3 de large: abandonné";
  glisser(depart, {304, 304}, Outil::recadrage);
  EXPECT_TRUE(modele_.recadrage()) << "4 × 4 reste";
}

TEST_F(Modele, ChoixDOutilEffaceSelectionEtRecadrage) {
  glisser({10, 10}, {100, 100}, Outil::rectangle);
  // Selects the rectangle by a tap on its top edge, passes through `avant`, then chooses `apres`.
  // The result says whether a selection and a crop are left, in that order.
  const auto etat = [&](Outil avant, Outil apres) {
    modele_.choisirOutil(Outil::selection);
    modele_.toucher({50, 10}, 8);
    modele_.choisirOutil(avant);
    // The crop has to be drawn once `avant` is current, since choosing a tool other than the crop
    // would clear it again.
    if (avant == Outil::recadrage) glisser({200, 200}, {300, 300}, Outil::recadrage);
    modele_.choisirOutil(apres);
    return std::pair(modele_.selection() != nullptr, modele_.recadrage().has_value());
  };
  EXPECT_EQ(etat(Outil::selection, Outil::recadrage), std::pair(false, false));
  // Choosing the crop tool again keeps the crop, as choosing the selection tool again keeps the
  // selection. Any other change in this table clears them, and coming back to a tool does not
  // restore what was lost.
  EXPECT_EQ(etat(Outil::recadrage, Outil::recadrage), std::pair(false, true));
  EXPECT_EQ(etat(Outil::recadrage, Outil::crayon), std::pair(false, false));
  EXPECT_EQ(etat(Outil::selection, Outil::selection), std::pair(true, false));
  EXPECT_EQ(etat(Outil::recadrage, Outil::selection), std::pair(false, false));
}

TEST_F(Modele, SelectionnerEtDeplacer) {
  glisser({100, 100}, {200, 200}, Outil::rectangle);
  glisser({150, 150}, {250, 250}, Outil::ellipse);
  modele_.choisirOutil(Outil::selection);
  // Only the rectangle covers (120,120), well inside its outline, so a tap on the inside counts as
  // a hit.
  modele_.toucher({120, 120}, 8);
  EXPECT_EQ(modele_.selection(), modele_.annotations()[0].get()) << "seul le rectangle est là";
  modele_.toucher({180, 180}, 8);
  EXPECT_EQ(modele_.selection(), modele_.annotations()[1].get()) << "le plus haut d'abord";
  modele_.toucher({500, 500}, 8);
  EXPECT_EQ(modele_.selection(), nullptr);
  // The point is 7 off the rectangle on each axis and about 9.9 from its corner, so the tolerance
  // of 8 widens the bounds on each side and is not a radius.
  modele_.toucher({93, 93}, 8);
  EXPECT_EQ(modele_.selection(), modele_.annotations()[0].get()) << "tolérance de 8";

  const int avant = modele_.entreesHistorique();
  // (150,120) is on the rectangle and more than 8 above the ellipse, so the drag can only take the
  // rectangle.
  modele_.debutGlisser({150, 120}, 8);
  // A move of the selection follows the delta and not the position, which is why (0,0) does no
  // harm here: 100 - 900 = -800 and 100 + 5 = 105.
  modele_.majGlisser({0, 0}, {-900, 5});
  modele_.finGlisser();
  EXPECT_EQ(modele_.annotations()[0]->bornes(), QRectF(-800, 105, 100, 100)) << "hors de l'image, gardé";
  EXPECT_EQ(modele_.entreesHistorique(), avant + 1);
  modele_.annuler();
  EXPECT_EQ(modele_.annotations()[0]->bornes(), QRectF(100, 100, 100, 100));

  // Read again because the undo above took one entry away.
  const int encore = modele_.entreesHistorique();
  modele_.debutGlisser({600, 500}, 8);
  modele_.majGlisser({610, 510}, {10, 10});
  modele_.finGlisser();
  EXPECT_EQ(modele_.selection(), nullptr) << "un glissé sur du vide efface la sélection";
  EXPECT_EQ(modele_.entreesHistorique(), encore) << "et ne pousse rien";
}

TEST_F(Modele, HistoireGardeCentEntrees) {
  // Each of the 101 taps pushes an entry. Past 100 the oldest one, the empty drawing, is dropped,
  // so undoing everything stops at the state with one badge.
  for (int i = 0; i < 101; ++i) {
    modele_.choisirOutil(Outil::numero);
    modele_.toucher({double(i), 10}, 8);
  }
  EXPECT_EQ(modele_.entreesHistorique(), 100);
  int annulations = 0;
  while (modele_.peutAnnuler()) {
    modele_.annuler();
    ++annulations;
  }
  EXPECT_EQ(annulations, 100);
  EXPECT_EQ(modele_.annotations().size(), 1u) << "l'état le plus ancien est perdu";
  EXPECT_EQ(modele_.entreesRefaire(), 100);
  modele_.annuler();
  EXPECT_EQ(modele_.entreesRefaire(), 100) << "rien à annuler: rien ne change";
  modele_.retablir();
  EXPECT_EQ(modele_.annotations().size(), 2u);
  glisser({0, 0}, {50, 50}, Outil::rectangle);
  EXPECT_FALSE(modele_.peutRetablir()) << "un nouveau dessin vide le rétablissement";
}

TEST_F(Modele, UnObjetRejeteVideAussiLeRetablissement) {
  glisser({0, 0}, {50, 50}, Outil::rectangle);
  modele_.annuler();
  ASSERT_TRUE(modele_.peutRetablir());
  // The 1 × 1 rectangle is rejected and leaves no undo entry, but the redo entries it discarded
  // are not brought back.
  glisser({0, 0}, {1, 1}, Outil::rectangle);
  EXPECT_FALSE(modele_.peutRetablir());
}

TEST_F(Modele, RestaurerFaitDeNouveauxObjets) {
  glisser({0, 0}, {50, 50}, Outil::rectangle);
  modele_.choisirOutil(Outil::selection);
  modele_.toucher({10, 10}, 8);
  // Kept for its address only; nothing reads through it once the drawing has been restored.
  const Annotation* avant = modele_.annotations()[0].get();
  const QString json = modele_.serialiser();
  modele_.restaurer(json);
  ASSERT_EQ(modele_.annotations().size(), 1u);
  EXPECT_NE(modele_.annotations()[0].get(), avant);
  EXPECT_EQ(*modele_.annotations()[0], Forme(QRectF(0, 0, 50, 50), "rectangle", ModeleEditeur::couleurDepart, 3));
  EXPECT_EQ(modele_.selection(), nullptr);
  // The ellipse comes without bounds, colour or thickness and is still accepted, so missing fields
  // do not reject an entry.
  modele_.restaurer(R"([{"type":"hexagone"},{"type":"ellipse"}])");
  ASSERT_EQ(modele_.annotations().size(), 1u) << "un genre inconnu est sauté";
  EXPECT_EQ(modele_.annotations()[0]->type(), "ellipse");
}

TEST_F(Modele, NumerotationApresSuppression) {
  const auto poser = [&](double x) {
    modele_.choisirOutil(Outil::numero);
    modele_.toucher({x, 100}, 8);
  };
  // The badges are 100 apart, so a tap with a tolerance of 8 reaches only the one at `x`.
  const auto supprimer = [&](double x) {
    modele_.choisirOutil(Outil::selection);
    modele_.toucher({x, 100}, 8);
    modele_.supprimerSelection();
  };
  // The cast to a reference throws if the last object is not a badge, which fails the test instead
  // of reading a wrong type.
  const auto dernier = [&] { return dynamic_cast<const Numero&>(*modele_.annotations().back()).n; };
  // The next number is one more than the highest left, not the count plus one. Without 2, the
  // numbers 1 and 3 give 4. Once 4 and 3 are gone, only 1 remains and the next is 2.
  poser(100), poser(200), poser(300);
  supprimer(200);
  poser(400);
  EXPECT_EQ(dernier(), 4);
  supprimer(400);
  supprimer(300);
  poser(500);
  EXPECT_EQ(dernier(), 2);
  EXPECT_EQ(modele_.annotations().size(), 2u);
}

TEST_F(Modele, TailleDesPastilles) {
  // The sizes fit 0.8 of the text size held between 14 and 60: 28 gives 22.4, 12 would give 9.6
  // and is raised to 14, 96 would give 76.8 and is lowered to 60.
  const struct {
    double taille, attendue;
  } cas[] = {{28, 22.4}, {12, 14}, {96, 60}};
  for (const auto& c : cas) {
    modele_.choisirTaille(c.taille);
    modele_.choisirOutil(Outil::numero);
    modele_.toucher({100, 100}, 8);
    EXPECT_DOUBLE_EQ(dynamic_cast<const Numero&>(*modele_.annotations().back()).taille, c.attendue);
  }
}

TEST_F(Modele, TextesVidesEtModifies) {
  modele_.ajouterTexte({10, 10}, QStringLiteral("   \n "));
  EXPECT_TRUE(modele_.annotations().empty());
  EXPECT_FALSE(modele_.peutAnnuler());
  modele_.ajouterTexte({10, 10}, QStringLiteral("  Bonjour\n"));
  auto* texte = dynamic_cast<Texte*>(modele_.annotations().back().get());
  ASSERT_NE(texte, nullptr);
  EXPECT_EQ(texte->texte, "Bonjour");
  EXPECT_EQ(texte->taille, 22);
  modele_.modifierTexte(texte, QStringLiteral("  "));
  // Read through the pointer taken before the edit: the text changes in place and the object is
  // not replaced. The addition and the edit make the two undo entries.
  EXPECT_EQ(texte->texte, "") << "un texte vidé reste un objet";
  EXPECT_EQ(modele_.entreesHistorique(), 2);
  glisser({0, 0}, {50, 50}, Outil::rectangle);
  const QString avant = modele_.serialiser();
  modele_.modifierTexte(modele_.annotations().back().get(), QStringLiteral("Bonjour"));
  EXPECT_EQ(modele_.serialiser(), avant) << "un rectangle n'a pas de texte";
  EXPECT_EQ(modele_.entreesHistorique(), 3) << "et rien n'est poussé";
}

TEST_F(Modele, CouleurEtEpaisseurDeLaSelection) {
  glisser({0, 0}, {50, 50}, Outil::fleche);
  // Marked as saved first, so that the flag seen below can only come from the change of thickness.
  modele_.marquerEnregistre(modele_.revision());
  ASSERT_FALSE(modele_.modifie());
  modele_.choisirOutil(Outil::selection);
  modele_.toucher({25, 25}, 8);
  const int historique = modele_.entreesHistorique();
  modele_.choisirEpaisseur(12);
  EXPECT_EQ(modele_.selection()->epaisseur, 12);
  EXPECT_EQ(modele_.entreesHistorique(), historique) << "pas de pas d'annulation";
  EXPECT_TRUE(modele_.modifie()) << "mais le travail est à enregistrer";
  modele_.choisirCouleur(0xFF2F9E44);
  EXPECT_EQ(modele_.selection()->couleur, 0xFF2F9E44u);
  // The arrow is still there after one undo, so the change of colour pushed an entry of its own,
  // unlike the thickness. Had it pushed none, this undo would have removed the arrow.
  modele_.annuler();
  EXPECT_EQ(modele_.annotations()[0]->couleur, ModeleEditeur::couleurDepart);
}

TEST_F(Modele, EnregistrementNEffaceQueLEtatEnregistre) {
  glisser({0, 0}, {50, 50}, Outil::rectangle);
  // The revision stands for the state handed to a save. The second rectangle moves the model past
  // it, so marking that older revision as saved must leave the flag set.
  const quint64 enregistree = modele_.revision();
  glisser({100, 100}, {150, 150}, Outil::rectangle);
  modele_.marquerEnregistre(enregistree);
  EXPECT_TRUE(modele_.modifie()) << "un objet dessiné pendant l'enregistrement reste à enregistrer";
  modele_.marquerEnregistre(modele_.revision());
  EXPECT_FALSE(modele_.modifie());
  modele_.annuler();
  EXPECT_TRUE(modele_.modifie()) << "une annulation après l'enregistrement marque de nouveau";
}

TEST_F(Modele, RienAvantLeChargement) {
  // A model of its own, as SetUp has already loaded the fixture's. Until an image is loaded, both
  // the tap and the drag are ignored.
  ModeleEditeur modele;
  modele.choisirOutil(Outil::numero);
  modele.toucher({1, 1}, 8);
  modele.choisirOutil(Outil::rectangle);
  modele.debutGlisser({1, 1}, 8);
  modele.majGlisser({100, 100}, {99, 99});
  modele.finGlisser();
  EXPECT_TRUE(modele.annotations().empty());
  EXPECT_FALSE(modele.modifie());
}

}  // namespace
}  // namespace quillax
