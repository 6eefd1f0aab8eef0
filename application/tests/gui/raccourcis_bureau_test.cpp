// What the settings and the gallery say of the global shortcuts under Wayland: the keys the
// desktop's portal gave them, followed as they change, or the command lines to bind.
#include <gtest/gtest.h>

#include "ecrans/reglages/ligne_raccourci.hpp"
#include "plateforme/raccourcis_portail.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

using test::textesVisibles;

class RaccourcisBureau : public testing::Test {
 protected:
  // The triggers are shared by the whole process, so they are reset after each test; otherwise the
  // next one would start with keys already bound.
  void TearDown() override { declencheursBureau().definir(std::nullopt); }
};

TEST_F(RaccourcisBureau, LaLigneSuitLesTouchesDuBureau) {
  LigneRaccourci ligne(QStringLiteral("Capturer une zone"), QStringLiteral("capture-zone"),
                       QStringLiteral("quillax zone"), Bureau::Wayland);
  // Nothing has been defined yet, so the row shows the command to bind.
  EXPECT_TRUE(textesVisibles(&ligne).contains(QStringLiteral("quillax zone")));
  EXPECT_TRUE(textesVisibles(&ligne).contains(LigneRaccourci::SOUS_TITRE_COMMANDE));

  // A shortcut listed with an empty key differs from one missing from the list: the first reads as
  // having no key, while the second falls back to the command line.
  const struct {
    const char* cas;
    std::map<QString, QString> declencheurs;
    QString texte;
    QString sousTitre;
  } cas[] = {
      {"touches données", {{QStringLiteral("capture-zone"), QStringLiteral("Meta+Alt+2")}}, QStringLiteral("Meta+Alt+2"),
       LigneRaccourci::SOUS_TITRE_PORTAIL},
      {"aucune touche", {{QStringLiteral("capture-zone"), QString()}}, QStringLiteral("aucune touche"),
       LigneRaccourci::SOUS_TITRE_SANS_TOUCHE},
      {"raccourci absent de la liste", {{QStringLiteral("capture-ecran"), QStringLiteral("Meta+Alt+1")}},
       QStringLiteral("quillax zone"), LigneRaccourci::SOUS_TITRE_COMMANDE},
  };
  // The row is built once, before the loop, so each pass also proves that it updates itself when
  // definir is called.
  for (const auto& [nom, declencheurs, texte, sousTitre] : cas) {
    declencheursBureau().definir(declencheurs);
    const QStringList textes = textesVisibles(&ligne);
    EXPECT_TRUE(textes.contains(texte)) << nom << ": " << textes.join('|').toStdString();
    EXPECT_TRUE(textes.contains(sousTitre)) << nom << ": " << textes.join('|').toStdString();
    EXPECT_TRUE(textes.contains(QStringLiteral("Capturer une zone"))) << nom;
  }
}

TEST_F(RaccourcisBureau, HorsWaylandLesTouchesFixesRestent) {
  declencheursBureau().definir({{{QStringLiteral("capture-zone"), QStringLiteral("Meta+Alt+2")}}});
  LigneRaccourci ligne(QStringLiteral("Capturer une zone"), QStringLiteral("capture-zone"),
                       raccourcisAffiches(Bureau::X11).zone, Bureau::X11);
  // The comparison covers the whole list, so under X11 the row must show its title and fixed keys
  // and nothing else: neither the portal's Meta+Alt+2 nor a subtitle.
  EXPECT_EQ(textesVisibles(&ligne), QStringList({QStringLiteral("Capturer une zone"), QStringLiteral("Alt+Super+2")}));
}

TEST_F(RaccourcisBureau, LaGalerieNommeLesTouchesQuandLesTroisEnOnt) {
  // Taken while no trigger is defined, this sentence serves as the reference for the fallback at
  // the end of the test.
  const QString commandes = raccourcisAffiches(Bureau::Wayland).phraseGalerie;
  EXPECT_TRUE(commandes.startsWith(QStringLiteral("ou liez « quillax zone »"))) << commandes.toStdString();
  // The map sorts its keys as ecran, fenetre, zone, which would list the shortcuts as 1, 3, 2. The
  // expected sentence gives 1, 2, 3, so its order must come from the code that builds it and not
  // from iterating over the map.
  std::map<QString, QString> declencheurs{{QStringLiteral("capture-ecran"), QStringLiteral("Meta+Alt+1")},
                                          {QStringLiteral("capture-zone"), QStringLiteral("Meta+Alt+2")},
                                          {QStringLiteral("capture-fenetre"), QStringLiteral("Meta+Alt+3")}};
  declencheursBureau().definir(declencheurs);
  const RaccourcisAffiches lies = raccourcisAffiches(Bureau::Wayland);
  EXPECT_EQ(lies.zone, QStringLiteral("Meta+Alt+2"));
  EXPECT_EQ(lies.phraseGalerie, QStringLiteral("ou avec les raccourcis globaux Meta+Alt+1, Meta+Alt+2 et Meta+Alt+3,\n"
                                               "que votre bureau a liés (ses réglages du clavier les changent)."));
  // The entry stays in the map with an empty key. One shortcut without a key is enough to bring
  // back the whole sentence of commands, even though the other two are still bound.
  declencheurs[QStringLiteral("capture-fenetre")].clear();
  declencheursBureau().definir(declencheurs);
  EXPECT_EQ(raccourcisAffiches(Bureau::Wayland).phraseGalerie, commandes) << "une sans touche: les commandes à lier";
}

}  // namespace
}  // namespace quillax
