/*
 * Pins down how the engine's JSON replies become the application's value types. Each test builds
 * an object, passes it to the type's fromJson and compares the result member by member or as a
 * whole. The same rules come back from type to type: an absent or null optional member takes a
 * default, while a missing identifier or a wrong type throws ErreurType. Helper methods that
 * choose a display name or filter the screens are tested on the same types.
 */
#include <gtest/gtest.h>

#include "moteur/modeles.hpp"

namespace quillax {
namespace {

// Supplies the two required members so that a test can state just what it is about; a member given
// in the argument is added, or replaces the one here. Calling it with {} passes a null value
// rather than an empty object, and update() would throw on null, hence the test on the type.
Json capture(const Json& membres) {
  Json objet = {{"id", 7}, {"uuid", "0123456789abcdef0123456789abcdef"}};
  if (membres.is_object()) objet.update(membres);
  return objet;
}

TEST(Capture, LitTousSesMembres) {
  // The unknown member "inconnu" is there to show that extra data doesn't make the reading fail.
  const Capture c = Capture::fromJson(capture({{"mode", "zone"},
                                               {"largeur", 640},
                                               {"hauteur", 480},
                                               {"ecran", "Écran 1"},
                                               {"epingle", true},
                                               {"annote", true},
                                               {"annotations", "[]"},
                                               {"ocr_texte", "Facture 2024"},
                                               {"cree_le", "2024-03-31T01:15:00+01:00"},
                                               {"inconnu", {1, 2}}}));
  EXPECT_EQ(c.id, 7);
  EXPECT_EQ(c.uuid, "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(c.mode, "zone");
  EXPECT_EQ(c.largeur, 640);
  EXPECT_EQ(c.hauteur, 480);
  EXPECT_EQ(c.ecran, QStringLiteral("Écran 1"));
  EXPECT_TRUE(c.epingle);
  EXPECT_TRUE(c.annote);
  EXPECT_EQ(c.annotations, QStringLiteral("[]"));
  EXPECT_EQ(c.ocrTexte, QStringLiteral("Facture 2024"));
  EXPECT_TRUE(c.texteReconnu());
}

TEST(Capture, ValeursParDefautQuandAbsentOuNul) {
  // The same expectations run on an object without the members and on one where they are null, so
  // the two forms must stay equivalent.
  for (const Json& membres : {Json::object(), Json{{"mode", nullptr},
                                                   {"largeur", nullptr},
                                                   {"hauteur", nullptr},
                                                   {"ecran", nullptr},
                                                   {"epingle", nullptr},
                                                   {"annote", nullptr},
                                                   {"annotations", nullptr},
                                                   {"ocr_texte", nullptr}}}) {
    SCOPED_TRACE(membres.dump());
    const Capture c = Capture::fromJson(capture(membres));
    EXPECT_EQ(c.mode, QString());
    EXPECT_EQ(c.largeur, 0);
    EXPECT_EQ(c.hauteur, 0);
    EXPECT_EQ(c.ecran, QString());
    EXPECT_FALSE(c.epingle);
    EXPECT_FALSE(c.annote);
    // Absent annotations stay distinct from an empty text, unlike the mode and the screen name,
    // which fall back to an empty string.
    EXPECT_FALSE(c.annotations.has_value());
    EXPECT_FALSE(c.texteReconnu());
  }
}

TEST(Capture, CreeLeGardeLInstantEtPasseALHeureLocale) {
  const Capture c = Capture::fromJson(capture({{"cree_le", "2024-03-31T01:15:00+01:00"}}));
  // 01:15 at +01:00 is 00:15 UTC. Comparing seconds since the epoch keeps the check independent of
  // the machine's time zone, and the conversion to local time is checked separately below.
  EXPECT_EQ(c.creeLe.toSecsSinceEpoch(), QDateTime(QDate(2024, 3, 31), QTime(0, 15), Qt::UTC).toSecsSinceEpoch());
  EXPECT_EQ(c.creeLe.timeSpec(), Qt::LocalTime);
}

TEST(Capture, DateIlliblePrendLHeureCourante) {
  const struct {
    const char* nom;
    Json objet;
  } cas[] = {
      {"absente", capture({})},
      {"nulle", [] {
         Json objet = capture({});
         objet["cree_le"] = nullptr;
         return objet;
       }()},
      {"pas une date", capture({{"cree_le", "hier"}})},
      {"vide", capture({{"cree_le", ""}})},
  };
  for (const auto& [nom, objet] : cas) {
    SCOPED_TRACE(nom);
    // The fallback is the current time, which can't be known in advance, so it is bracketed
    // between a reading taken before the call and one taken after.
    const QDateTime avant = QDateTime::currentDateTime();
    const Capture c = Capture::fromJson(objet);
    EXPECT_GE(c.creeLe, avant);
    EXPECT_LE(c.creeLe, QDateTime::currentDateTime());
  }
}

// Nothing is converted: the text "7" and the real 7.5 are both refused as an id, and the text
// "640" as a width. A null id also fails, whereas null is accepted for the optional members. A
// creation date may be unreadable text, but a number there is a type error.
TEST(Capture, MembresRequisOuDeMauvaisTypeEchouent) {
  const struct {
    const char* nom;
    Json objet;
  } cas[] = {
      {"sans id", Json{{"uuid", "u"}}},
      {"id texte", Json{{"id", "7"}, {"uuid", "u"}}},
      {"id réel", Json{{"id", 7.5}, {"uuid", "u"}}},
      {"id nul", Json{{"id", nullptr}, {"uuid", "u"}}},
      {"sans uuid", Json{{"id", 7}}},
      {"largeur texte", capture({{"largeur", "640"}})},
      {"mode nombre", capture({{"mode", 3}})},
      {"cree_le nombre", capture({{"cree_le", 12}})},
      {"pas un objet", Json::array({1})},
  };
  for (const auto& [nom, objet] : cas) {
    SCOPED_TRACE(nom);
    EXPECT_THROW(Capture::fromJson(objet), ErreurType);
  }
}

// Flags are more lenient than the other members: 1 and "true" don't throw, they simply count as
// false.
TEST(Capture, SeulLeBooleenVraiCompte) {
  const struct {
    Json valeur;
    bool attendu;
  } cas[] = {{true, true}, {false, false}, {1, false}, {"true", false}, {nullptr, false}};
  for (const auto& [valeur, attendu] : cas) {
    SCOPED_TRACE(valeur.dump());
    EXPECT_EQ(Capture::fromJson(capture({{"epingle", valeur}})).epingle, attendu);
    EXPECT_EQ(Capture::fromJson(capture({{"annote", valeur}})).annote, attendu);
  }
}

TEST(Ecran, LitSesMembresEtSesDefauts) {
  // A negative left edge is valid: a 1920-pixel screen placed left of the origin starts at -1920.
  const Ecran complet = Ecran::fromJson(
      {{"id", 2}, {"gauche", -1920}, {"haut", 10}, {"largeur", 1920}, {"hauteur", 1080}, {"principal", true}, {"nom", "DP-1"}});
  EXPECT_EQ(complet, (Ecran{2, -1920, 10, 1920, 1080, true, QStringLiteral("DP-1")}));
  // The id alone is enough to build a screen, and a missing name stays nullopt, which nomCourt()
  // relies on to choose its fallback.
  EXPECT_EQ(Ecran::fromJson({{"id", 3}}), (Ecran{3, 0, 0, 0, 0, false, std::nullopt}));
  EXPECT_THROW(Ecran::fromJson({{"gauche", 0}}), ErreurType);
  EXPECT_THROW(Ecran::fromJson({{"id", 1}, {"nom", 5}}), ErreurType);
}

TEST(Ecran, NomCourt) {
  // Id 0 wins over the name, so "Bureau" is not shown. For other ids the name is used when there
  // is one, and otherwise the number: id 3 without a name gives "Écran 3".
  const struct {
    Ecran ecran;
    const char* attendu;
  } cas[] = {
      {{0, 0, 0, 0, 0, false, QStringLiteral("Bureau")}, "Tous les écrans"},
      {{0, 0, 0, 0, 0, false, std::nullopt}, "Tous les écrans"},
      {{3, 0, 0, 0, 0, false, std::nullopt}, "Écran 3"},
      {{1, 0, 0, 0, 0, false, QStringLiteral("DP-1")}, "DP-1"},
  };
  for (const auto& [ecran, attendu] : cas) EXPECT_EQ(ecran.nomCourt(), QString::fromUtf8(attendu));
}

TEST(InfosEcrans, EcransReelsEtSouris) {
  const InfosEcrans infos = InfosEcrans::fromJson(
      {{"ecrans", {{{"id", 0}}, {{"id", 1}, {"principal", true}}, {{"id", 2}}}}, {"ecran_souris", 2}});
  ASSERT_EQ(infos.ecrans.size(), 3u);
  EXPECT_EQ(infos.ecranSouris, 2);
  // The entry with id 0 stays in the full list but is left out here, so three screens read give
  // two real ones, in their original order.
  const auto reels = infos.reels();
  ASSERT_EQ(reels.size(), 2u);
  EXPECT_EQ(reels[0].id, 1);
  EXPECT_EQ(reels[1].id, 2);
}

TEST(InfosEcrans, Defauts) {
  const InfosEcrans vide = InfosEcrans::fromJson(Json::object());
  EXPECT_TRUE(vide.ecrans.empty());
  EXPECT_TRUE(vide.reels().empty());
  // Without information on the mouse, screen 1 is assumed rather than 0, the id that covers all
  // the screens.
  EXPECT_EQ(vide.ecranSouris, 1);
  EXPECT_EQ(InfosEcrans::fromJson({{"ecrans", nullptr}, {"ecran_souris", nullptr}}).ecranSouris, 1);
  EXPECT_THROW(InfosEcrans::fromJson({{"ecrans", "aucun"}}), ErreurType);
}

TEST(Fenetre, LitSesMembresEtSesDefauts) {
  EXPECT_EQ(Fenetre::fromJson({{"id", 4194305}, {"titre", "Éditeur"}, {"application", "gedit"}, {"largeur", 800}, {"hauteur", 600}}),
            (Fenetre{4194305, QStringLiteral("Éditeur"), QStringLiteral("gedit"), 800, 600}));
  // The expected value stops after the height, so position and stacking are compared with the
  // defaults the type declares.
  EXPECT_EQ(Fenetre::fromJson({{"id", 9}}), (Fenetre{9, {}, {}, 0, 0}));
  EXPECT_EQ(Fenetre::fromJson({{"id", 9}, {"gauche", -1920}, {"haut", 20}, {"empilement", 2}}),
            (Fenetre{9, {}, {}, 0, 0, -1920, 20, 2}));
  // A null stacking rank means unknown, not rank 0; text in its place is a type error.
  EXPECT_EQ(Fenetre::fromJson({{"id", 9}, {"empilement", nullptr}}).empilement, std::nullopt);
  EXPECT_THROW(Fenetre::fromJson({{"id", 9}, {"empilement", "haut"}}), ErreurType);
  EXPECT_THROW(Fenetre::fromJson({{"titre", "x"}}), ErreurType);
}

TEST(ResultatOcr, AvertissementLuSeulementQuandIlDitQuelqueChose) {
  const QString phrase = QStringLiteral("La langue « deu » n'est pas installée: texte lu en anglais.");
  const struct {
    const char* nom;
    Json objet;
    ResultatOcr attendu;
  } cas[] = {
      {"avec avertissement",
       {{"disponible", true}, {"texte", "Bonjour"}, {"message", ""}, {"avertissement", phrase.toStdString()}},
       {true, QStringLiteral("Bonjour"), {}, phrase}},
      {"avertissement nul", {{"disponible", true}, {"texte", "Bonjour"}, {"avertissement", nullptr}},
       {true, QStringLiteral("Bonjour"), {}, std::nullopt}},
      {"avertissement vide", {{"disponible", true}, {"avertissement", ""}}, {true, {}, {}, std::nullopt}},
      {"sans Tesseract", {{"disponible", false}, {"texte", ""}, {"message", "Tesseract n'est pas installé."}},
       {false, {}, QStringLiteral("Tesseract n'est pas installé."), std::nullopt}},
  };
  for (const auto& c : cas) EXPECT_EQ(ResultatOcr::fromJson(c.objet), c.attendu) << c.nom;
  // A warning of the wrong type must fail rather than pass for an absent one.
  EXPECT_THROW(ResultatOcr::fromJson({{"avertissement", 3}}), ErreurType);
}

}  // namespace
}  // namespace quillax
