/*
 * Pins down the JSON format of annotations in both directions, and the list of tools. One table of
 * objects with their exact text serves writing and then rereading. The reading tests separate
 * three outcomes: a default for a missing or null member, no object for an unknown type, and
 * `ErreurType` for a member of the wrong kind. Lists follow the same rules, skipping unknown types
 * but refusing elements that are not objects.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "annotations/crayon.hpp"
#include "annotations/forme.hpp"
#include "annotations/lecture.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/outil.hpp"
#include "annotations/texte.hpp"
#include "impression.hpp"

namespace quillax::annotations {

namespace {

using Fabrique = std::function<std::unique_ptr<Annotation>()>;

// Holds the arguments by value and builds a new object at each call. A table can thus be used by
// several tests, which a `unique_ptr` stored in it would not allow, as it cannot be copied into an
// initialiser list.
template <class Genre, class... Arguments>
Fabrique fabrique(Arguments... arguments) {
  return [=] { return std::make_unique<Genre>(arguments...); };
}

// Returns null for an unknown type, so callers check before they dereference.
std::unique_ptr<Annotation> lire(const std::string& texte) {
  return Annotation::fromJson(Json::parse(texte));
}

// An object and the exact text it must be written as.
struct Ecriture {
  Fabrique objet;
  std::string texte;
};

// Every kind with values away from the defaults, as the format writes it: members in order,
// coordinates and sizes as reals, `couleur` and `n` as integers.
const Ecriture ecritures[] = {
    {fabrique<Ligne>(QPointF(70, 320), QPointF(330, 110), true, 0xFFD43A2FU, 6.0),
     R"({"type":"fleche","couleur":4292098607,"epaisseur":6.0,"x1":70.0,"y1":320.0,"x2":330.0,"y2":110.0})"},
    {fabrique<Ligne>(QPointF(-1.5, 2), QPointF(3, 4.25), false, 0x00000000U, 0.5),
     R"({"type":"ligne","couleur":0,"epaisseur":0.5,"x1":-1.5,"y1":2.0,"x2":3.0,"y2":4.25})"},
    {fabrique<Crayon>(QList<QPointF>{{1.5, 2}, {3, -4}}, 0x80FF0000U, 3.5),
     R"({"type":"crayon","couleur":2164195328,"epaisseur":3.5,"points":[[1.5,2.0],[3.0,-4.0]]})"},
    {fabrique<Crayon>(QList<QPointF>{}, 0xFFFFFFFFU, 1.0),
     R"({"type":"crayon","couleur":4294967295,"epaisseur":1.0,"points":[]})"},
    {fabrique<Forme>(QRectF(10, 20, -5, 30), QStringLiteral("rectangle"), 0xFF000001U, 8.0),
     R"({"type":"rectangle","couleur":4278190081,"epaisseur":8.0,"x":10.0,"y":20.0,"l":-5.0,"h":30.0})"},
    {fabrique<Forme>(QRectF(0, 0, 7, 8), QStringLiteral("ellipse"), 0xFF2B5FD9U, 4.0),
     R"({"type":"ellipse","couleur":4281032665,"epaisseur":4.0,"x":0.0,"y":0.0,"l":7.0,"h":8.0})"},
    {fabrique<Forme>(QRectF(1, 2, 3, 4), QStringLiteral("surligneur"), 0xFFFFEB3BU, 4.0),
     R"({"type":"surligneur","couleur":4294961979,"epaisseur":4.0,"x":1.0,"y":2.0,"l":3.0,"h":4.0})"},
    {fabrique<Masque>(QRectF(5, 6, 70, 400), false, 0xFF2B5FD9U, 4.0),
     R"({"type":"flou","couleur":4281032665,"epaisseur":4.0,"x":5.0,"y":6.0,"l":70.0,"h":400.0})"},
    {fabrique<Masque>(QRectF(5, 6, 7, 8), true, 0xFF2B5FD9U, 4.0),
     R"({"type":"pixel","couleur":4281032665,"epaisseur":4.0,"x":5.0,"y":6.0,"l":7.0,"h":8.0})"},
    {fabrique<Texte>(QPointF(12, 34), QStringLiteral("Deux\nlignes « é »"), 31.5, 0xFF112233U, 4.0),
     R"({"type":"texte","couleur":4279312947,"epaisseur":4.0,"x":12.0,"y":34.0,"texte":"Deux\nlignes « é »","taille":31.5})"},
    // Beyond 2^53: `n` must never pass through a double.
    {fabrique<Numero>(QPointF(100, 100), qint64(9007199254740993), 22.0, 0xFF2B5FD9U, 4.0),
     R"({"type":"numero","couleur":4281032665,"epaisseur":4.0,"x":100.0,"y":100.0,"n":9007199254740993,"taille":22.0})"},
};

// Compares the text itself: parsing it again would hide a changed member order, or 6 written in
// place of 6.0.
TEST(EcritureJson, MembresDansLOrdreAvecReelsEtEntiers) {
  for (const auto& cas : ecritures) EXPECT_EQ(cas.objet()->toJson().dump(), cas.texte);
}

// Goes through the dumped text and not just the JSON value, so number formatting and parsing are
// tested too, including the `n` above 2^53.
TEST(EcritureJson, RelireLeTexteEcritRendLeMemeObjet) {
  for (const auto& cas : ecritures) {
    const auto objet = cas.objet();
    const auto relu = lire(objet->toJson().dump());
    // Stops here on a null result, which the next line would dereference.
    ASSERT_NE(relu, nullptr) << cas.texte;
    EXPECT_EQ(*relu, *objet);
  }
}

// The badges are numbered 2 then 1, so sorting by number, or grouping by kind around the line
// between them, would show.
TEST(EcritureJson, UneListeGardeSonOrdre) {
  ListeAnnotations liste;
  liste.push_back(std::make_unique<Numero>(QPointF(1, 2), 2));
  liste.push_back(std::make_unique<Ligne>(QPointF(0, 0), QPointF(5, 5), false));
  liste.push_back(std::make_unique<Numero>(QPointF(3, 4), 1));
  const ListeAnnotations relue = lireListe(Json::parse(ecrireListe(liste).dump()));
  // Must stop the test on a mismatch, as the loop indexes both lists with one counter.
  ASSERT_EQ(relue.size(), liste.size());
  for (std::size_t i = 0; i < liste.size(); ++i) EXPECT_EQ(*relue[i], *liste[i]) << i;
}

// 4292098607 is 0xFFD43A2F: alpha FF, red D4, green 3A, blue 2F. It exceeds the signed 32-bit
// range, so it has to stay unsigned both when read and when written back.
TEST(LectureJson, LesCouleursSeLisentParCanal) {
  const auto ligne = lire(R"({"type":"ligne","couleur":4292098607})");
  EXPECT_EQ(qAlpha(ligne->couleur), 255);
  EXPECT_EQ(qRed(ligne->couleur), 0xD4);
  EXPECT_EQ(qGreen(ligne->couleur), 0x3A);
  EXPECT_EQ(qBlue(ligne->couleur), 0x2F);
  EXPECT_EQ(ligne->toJson()["couleur"], 4292098607);
}

// A partial text and the complete object it must be read as.
struct Defaut {
  const char* texte;
  Fabrique attendu;
};

// Missing and null members both take the default: colour 0xFF2B5FD9, width 4, coordinates 0, text
// size 28, badge number 1 and size 22. Defaults apply per member, so a line with only `x1` at 3
// runs from (3, 0) to (0, 0). Unknown members and the values after a point's first two are
// ignored.
TEST(LectureJson, ValeursParDefautEtNombresEntiersLusCommeReels) {
  const QString rectangle = QStringLiteral("rectangle");
  const Defaut cas[] = {
      {R"({"type":"ellipse"})",
       fabrique<Forme>(QRectF(), QStringLiteral("ellipse"), 0xFF2B5FD9U, 4.0)},
      {R"({"type":"crayon"})", fabrique<Crayon>(QList<QPointF>{}, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"crayon","points":null,"couleur":null,"epaisseur":null})",
       fabrique<Crayon>(QList<QPointF>{}, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"crayon","points":[[1,2,99,"ignoré"],[3.5,4]]})",
       fabrique<Crayon>(QList<QPointF>{{1, 2}, {3.5, 4}}, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"ligne","x1":3})",
       fabrique<Ligne>(QPointF(3, 0), QPointF(), false, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"fleche","y2":null,"epaisseur":7})",
       fabrique<Ligne>(QPointF(), QPointF(), true, 0xFF2B5FD9U, 7.0)},
      {R"({"type":"rectangle","x":3,"y":4,"l":5,"h":6,"inconnu":[1]})",
       fabrique<Forme>(QRectF(3, 4, 5, 6), rectangle, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"flou","h":9})", fabrique<Masque>(QRectF(0, 0, 0, 9), false, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"pixel"})", fabrique<Masque>(QRectF(), true, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"texte"})", fabrique<Texte>(QPointF(), QString(), 28.0, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"texte","texte":null,"taille":null,"x":1})",
       fabrique<Texte>(QPointF(1, 0), QString(), 28.0, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"numero"})", fabrique<Numero>(QPointF(), qint64(1), 22.0, 0xFF2B5FD9U, 4.0)},
      {R"({"type":"numero","n":-4,"taille":15})",
       fabrique<Numero>(QPointF(), qint64(-4), 15.0, 0xFF2B5FD9U, 4.0)},
  };
  for (const auto& c : cas) {
    const auto lu = lire(c.texte);
    ASSERT_NE(lu, nullptr) << c.texte;
    // The expected objects spell out colour and width instead of relying on the constructors'
    // defaults, so a change to those would not go unnoticed.
    EXPECT_EQ(*lu, *c.attendu()) << c.texte;
  }
}

// A type that is missing, null, not a string or in another case gives null without throwing,
// unlike the other members, where a wrong kind is an error.
TEST(LectureJson, LesTypesInconnusNeDonnentRien) {
  const char* cas[] = {R"({"type":"hexagone"})", R"({})",
                       R"({"type":3})",          R"({"type":null})",
                       R"({"type":"Fleche"})",   R"({"type":["ligne"]})"};
  for (const char* texte : cas) EXPECT_EQ(lire(texte), nullptr) << texte;
}

// Skipped elements leave no gap: of four elements, the first and the last end up at positions 0
// and 1.
TEST(LectureJson, UneListeSauteLesTypesInconnus) {
  const ListeAnnotations liste = lireListe(
      Json::parse(R"([{"type":"ligne"},{"type":"hexagone","x":1},{},{"type":"numero","n":2}])"));
  ASSERT_EQ(liste.size(), 2u);
  EXPECT_EQ(liste[0]->type(), "ligne");
  EXPECT_EQ(liste[1]->type(), "numero");
}

// A text to refuse and the member its error message must name.
struct Refus {
  const char* texte;
  const char* membre;
};

// Integers are strict where reals are not: 3.0 is refused for `n`, although 3 is accepted for a
// coordinate. 18446744073709551615 is 2^64 − 1, beyond a signed 64-bit `n`. A fault in one point
// refuses the whole annotation.
TEST(LectureJson, UnMembreDeMauvaisGenreEstUneErreurDeType) {
  const Refus cas[] = {
      {R"({"type":"numero","n":3.0})", "« n »"},
      {R"({"type":"numero","n":"3"})", "« n »"},
      {R"({"type":"numero","n":18446744073709551615})", "« n »"},
      {R"({"type":"ligne","couleur":"rouge"})", "« couleur »"},
      {R"({"type":"ligne","couleur":4292098607.0})", "« couleur »"},
      {R"({"type":"ligne","couleur":true})", "« couleur »"},
      {R"({"type":"ligne","epaisseur":"4"})", "« epaisseur »"},
      {R"({"type":"ligne","x1":"3"})", "« x1 »"},
      {R"({"type":"rectangle","l":[5]})", "« l »"},
      {R"({"type":"texte","texte":5})", "« texte »"},
      {R"({"type":"texte","taille":true})", "« taille »"},
      {R"({"type":"crayon","points":[[1,2],3]})", "« points »"},
      {R"({"type":"crayon","points":[[1]]})", "« points »"},
      {R"({"type":"crayon","points":[[1,"2"]]})", "« points »"},
      {R"({"type":"crayon","points":{"x":1}})", "« points »"},
      // Colour and width come before the type: even an element that would be skipped.
      {R"({"type":"hexagone","couleur":"rouge"})", "« couleur »"},
  };
  for (const auto& c : cas) {
    try {
      lire(c.texte);
      // Reached only when nothing was thrown. An exception of another type passes the handler
      // below and fails the test as well.
      ADD_FAILURE() << "accepté : " << c.texte;
    } catch (const ErreurType& erreur) {
      // The guillemets belong to the search text: a bare `n` or `l` would be found in almost any
      // message.
      EXPECT_NE(std::string(erreur.what()).find(c.membre), std::string::npos)
          << c.texte << " → " << erreur.what();
    }
  }
}

// The last case is a JSON string that contains brackets, not an empty array. One bad element fails
// the whole list, even after a valid one.
TEST(LectureJson, UneListeVeutUnTableauDObjets) {
  const char* cas[] = {R"({"type":"ligne"})", R"([{"type":"ligne"},1])", R"([null])", R"("[]")"};
  for (const char* texte : cas) EXPECT_THROW(lireListe(Json::parse(texte)), ErreurType) << texte;
}

// The order is part of what is tested. Ten of these names are also the `type` values of the JSON
// tables above; `selection` and `recadrage` are not among them.
TEST(Outils, DouzeDansLOrdreAvecLeursLibelles) {
  const std::pair<const char*, const char*> attendus[] = {
      {"selection", "Sélection et déplacement"},
      {"crayon", "Crayon à main levée"},
      {"ligne", "Ligne"},
      {"fleche", "Flèche"},
      {"rectangle", "Rectangle"},
      {"ellipse", "Ellipse"},
      {"surligneur", "Surligneur"},
      {"texte", "Texte"},
      {"numero", "Pastille numérotée"},
      {"flou", "Flou de confidentialité"},
      {"pixel", "Pixelisation"},
      {"recadrage", "Recadrage"},
  };
  // Must stop the test on a mismatch, because the loop reads `attendus` at each index of `outils`.
  ASSERT_EQ(outils.size(), std::size(attendus));
  for (std::size_t i = 0; i < outils.size(); ++i) {
    // The enumerator's value equals its position, so a tool can be converted to an index into the
    // list; inserting one in the middle shifts those after it.
    EXPECT_EQ(static_cast<std::size_t>(outils[i]), i);
    EXPECT_EQ(nom(outils[i]), QString::fromUtf8(attendus[i].first));
    EXPECT_EQ(libelle(outils[i]), QString::fromUtf8(attendus[i].second));
  }
}

}  // namespace
}  // namespace quillax::annotations
