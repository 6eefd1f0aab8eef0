// The kind table: every tool that draws makes its kind from a starting point and stretches
// it, and every kind read from JSON is one a tool can make, so that a kind added to one side
// only fails here.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "annotations/annotation.hpp"
#include "annotations/forme.hpp"
#include "annotations/numero.hpp"

namespace quillax::annotations {

namespace {

// A marker numbered 2 and a shape already drawn: a new marker takes 3.
ListeAnnotations objetsPresents() {
  // Counting the markers would give 2 for the next one, so the expected 3 tells a number read from
  // the list apart from such a count.
  ListeAnnotations objets;
  objets.push_back(std::make_unique<Numero>(QPointF(10, 10), 2));
  objets.push_back(std::make_unique<Forme>(QRectF(0, 0, 5, 5), QStringLiteral("rectangle")));
  return objets;
}

// The Amorce keeps the address of the list, so `objets` must outlive it. The colour 0xFF2F9E44 is
// the 4281310788 of the expected JSON.
Amorce amorceEssai(const ListeAnnotations& objets) {
  return {.point = QPointF(300, 300),
          .couleur = 0xFF2F9E44,
          .epaisseur = 3,
          .taille = 30,
          .texte = QStringLiteral("Ici"),
          .objets = &objets};
}

// Boxes must come from the start and the last point alone, even when dragged up and left: (300,
// 300) to (100, 200) gives x 100, y 200, l 200, h 100. The pencil alone keeps the middle point
// (200, 250), while text and markers stay at (300, 300). The marker's size is 24 although the
// starting point asks for 30.
TEST(Genres, ChaqueOutilFaitEtEtireSonObjet) {
  const struct {
    Outil outil;
    Pose pose;
    // Begun at (300, 300), stretched to (200, 250) then (100, 200); empty: no object.
    std::string json;
    // For a drawn kind: a press without a real drag is kept.
    bool appuiGarde;
  } cas[] = {
      {Outil::selection, Pose::aucune, "", false},
      {Outil::crayon, Pose::glisser,
       R"({"type":"crayon","couleur":4281310788,"epaisseur":3.0,"points":[[300.0,300.0],[200.0,250.0],[100.0,200.0]]})",
       true},
      {Outil::ligne, Pose::glisser,
       R"({"type":"ligne","couleur":4281310788,"epaisseur":3.0,"x1":300.0,"y1":300.0,"x2":100.0,"y2":200.0})", false},
      {Outil::fleche, Pose::glisser,
       R"({"type":"fleche","couleur":4281310788,"epaisseur":3.0,"x1":300.0,"y1":300.0,"x2":100.0,"y2":200.0})", false},
      {Outil::rectangle, Pose::glisser,
       R"({"type":"rectangle","couleur":4281310788,"epaisseur":3.0,"x":100.0,"y":200.0,"l":200.0,"h":100.0})", false},
      {Outil::ellipse, Pose::glisser,
       R"({"type":"ellipse","couleur":4281310788,"epaisseur":3.0,"x":100.0,"y":200.0,"l":200.0,"h":100.0})", false},
      {Outil::surligneur, Pose::glisser,
       R"({"type":"surligneur","couleur":4281310788,"epaisseur":3.0,"x":100.0,"y":200.0,"l":200.0,"h":100.0})", false},
      {Outil::texte, Pose::ecrire,
       R"({"type":"texte","couleur":4281310788,"epaisseur":3.0,"x":300.0,"y":300.0,"texte":"Ici","taille":30.0})",
       false},
      {Outil::numero, Pose::toucher,
       R"({"type":"numero","couleur":4281310788,"epaisseur":3.0,"x":300.0,"y":300.0,"n":3,"taille":24.0})", false},
      {Outil::flou, Pose::glisser,
       R"({"type":"flou","couleur":4281310788,"epaisseur":3.0,"x":100.0,"y":200.0,"l":200.0,"h":100.0})", false},
      {Outil::pixel, Pose::glisser,
       R"({"type":"pixel","couleur":4281310788,"epaisseur":3.0,"x":100.0,"y":200.0,"l":200.0,"h":100.0})", false},
      {Outil::recadrage, Pose::aucune, "", false},
  };
  // A tool added to `outils` without a row here stops the test before the loop.
  ASSERT_EQ(std::size(cas), outils.size()) << "chaque outil a son cas";
  const ListeAnnotations objets = objetsPresents();
  for (const auto& c : cas) {
    const std::string outil = nom(c.outil).toStdString();
    EXPECT_EQ(Annotation::pose(c.outil), c.pose) << outil;
    std::unique_ptr<Annotation> objet = Annotation::creer(c.outil, amorceEssai(objets));
    if (c.json.empty()) {
      EXPECT_EQ(objet, nullptr) << outil;
      continue;
    }
    ASSERT_NE(objet, nullptr) << outil;
    // Nothing is stretched yet, so a line or box has no extent and must count as too small, while
    // the pencil's single point is kept. Text and markers are placed without a drag and skip this
    // check.
    if (c.pose == Pose::glisser) {
      EXPECT_EQ(objet->tropPetit(3), !c.appuiGarde) << outil << " sans glissé";
    }
    objet->etirer({300, 300}, {200, 250});
    objet->etirer({300, 300}, {100, 200});
    // The comparison is on text, so key order and number form count too: 3.0 is not 3.
    EXPECT_EQ(objet->toJson().dump(), c.json) << outil;
    EXPECT_FALSE(objet->tropPetit(3)) << outil << " étiré";
  }
}

// Two directions: each type the reader knows must have a tool of the same name that makes it, then
// each tool's object must survive writing and reading back. The check for an empty list keeps the
// first loop from passing without testing anything.
TEST(Genres, ChaqueGenreLuSeFaitParLOutilDeSonNom) {
  const std::vector<QString> types = Annotation::typesConnus();
  ASSERT_FALSE(types.empty());
  const ListeAnnotations objets = objetsPresents();
  for (const QString& type : types) {
    const auto outil = std::find_if(outils.begin(), outils.end(), [&](Outil o) { return nom(o) == type; });
    // Leaves the test here, before `*outil` would dereference the end iterator.
    ASSERT_NE(outil, outils.end()) << "aucun outil ne fait « " << type.toStdString() << " »";
    const std::unique_ptr<Annotation> objet = Annotation::creer(*outil, amorceEssai(objets));
    ASSERT_NE(objet, nullptr) << type.toStdString();
    EXPECT_EQ(objet->type(), type);
  }
  for (Outil outil : outils) {
    const std::unique_ptr<Annotation> objet = Annotation::creer(outil, amorceEssai(objets));
    // The two tools whose pose is Pose::aucune make no object.
    const bool dessine = outil != Outil::selection && outil != Outil::recadrage;
    ASSERT_EQ(objet != nullptr, dessine) << nom(outil).toStdString();
    if (!objet) continue;
    const std::unique_ptr<Annotation> relu = Annotation::fromJson(objet->toJson());
    ASSERT_NE(relu, nullptr) << "le lecteur ne connaît pas « " << objet->type().toStdString() << " »";
    EXPECT_EQ(*relu, *objet) << objet->type().toStdString();
  }
}

TEST(Genres, SeulUnTexteSeModifie) {
  const ListeAnnotations objets;
  for (Outil outil : outils) {
    const std::unique_ptr<Annotation> objet = Annotation::creer(outil, amorceEssai(objets));
    if (!objet) continue;
    // The pointer must lead into the object itself: the text written through it has to show in the
    // JSON with no further call. It lasts no longer than `objet`.
    QString* texte = objet->texteModifiable();
    EXPECT_EQ(texte != nullptr, outil == Outil::texte) << nom(outil).toStdString();
    if (!texte) continue;
    *texte = QStringLiteral("Autre");
    EXPECT_EQ(objet->toJson()["texte"], "Autre");
  }
}

}  // namespace
}  // namespace quillax::annotations
