/*
 * Follows the short text keys that name a desktop action, such as "plein:2". The command line and
 * the tray menu both produce these keys, and lireCle turns one into a typed action, so a key
 * changed on one side has to change on the others. The remaining tests cover the decisions around
 * that path: where scrolling capture is offered, which X11 modifier states count as the shortcut,
 * how registered callbacks are fired and removed, and when reopening shows the window. Each test
 * builds its own inputs.
 */
#include <gtest/gtest.h>

#include <QRegularExpression>

#include "bureau/actions.hpp"
#include "bureau/menu_tray.hpp"
#include "plateforme/defilement_possible.hpp"
#include "plateforme/raccourcis_globaux.hpp"
#include "plateforme/raccourcis_x11.hpp"
#include "plateforme/reponses_application.hpp"
#include "support/fausse_fenetre.hpp"

namespace quillax {
namespace {

// The number after the colon is the screen. A suffix that is no number, "souris" included, reads
// as -1, while a bare "plein" carries no screen at all, so callers can tell the two apart. The
// word before the colon must match whole and in lower case: "pleins:2" and "Zone" both give the
// default action.
TEST(Actions, CleDuMenu) {
  const struct {
    const char* cle;
    ActionBureau attendue;
  } cas[] = {
      {"plein:2", {TypeAction::plein, 2}},
      {"plein:0", {TypeAction::plein, 0}},
      {"plein:abc", {TypeAction::plein, -1}},
      {"plein:souris", {TypeAction::plein, -1}},
      {"plein:", {TypeAction::plein, -1}},
      {"plein", {TypeAction::plein, std::nullopt}},
      {"zone", {TypeAction::zone, {}}},
      {"fenetre", {TypeAction::fenetre, {}}},
      {"texte", {TypeAction::texte, {}}},
      {"defilement", {TypeAction::defilement, {}}},
      {"copier", {TypeAction::copier, {}}},
      {"ouvrir", {TypeAction::ouvrir, {}}},
      {"reglages", {TypeAction::reglages, {}}},
      {"quitter", {TypeAction::quitter, {}}},
      {"", {}},
      {"Zone", {}},
      {"pleins:2", {}},
  };
  for (const auto& c : cas) EXPECT_EQ(lireCle(QString::fromUtf8(c.cle)), c.attendue) << c.cle;
}

// The filter works on the parsed action, not on the text, so "plein:2" passes just as "plein"
// does. Opening, settings and quitting are valid menu keys, yet they are refused here, as is a key
// that lireCle does not know.
TEST(Actions, SeulesLesCapturesPassentDUnLancementALAutre) {
  for (const char* cle : {"zone", "plein", "plein:2", "fenetre", "texte", "defilement", "copier"})
    EXPECT_TRUE(actionLigneCommande(lireCle(cle))) << cle;
  for (const char* cle : {"ouvrir", "reglages", "quitter", "", "n'importe quoi"})
    EXPECT_FALSE(actionLigneCommande(lireCle(cle))) << cle;
}

TEST(Actions, LigneDeCommande) {
  using G = LigneCommande::Genre;
  // The screen is accepted only through --ecran, in either the spaced or the "=" form, and comes
  // back folded into the key: "--ecran 2" gives "plein:2". Parsing is stricter than in lireCle:
  // "abc" and "-1" are errors here instead of becoming screen -1, and a surplus word is an error
  // too.
  const struct {
    QStringList arguments;
    G genre;
    const char* cle;
  } cas[] = {
      {{}, G::demarrer, ""},
      {{"zone"}, G::action, "zone"},
      {{"fenetre"}, G::action, "fenetre"},
      {{"texte"}, G::action, "texte"},
      {{"texte", "zone"}, G::erreur, ""},
      {{"defilement"}, G::action, "defilement"},
      {{"copier"}, G::action, "copier"},
      {{"plein"}, G::action, "plein"},
      {{"plein", "--ecran", "2"}, G::action, "plein:2"},
      {{"plein", "--ecran", "0"}, G::action, "plein:0"},
      {{"plein", "--ecran=3"}, G::action, "plein:3"},
      {{"--help"}, G::aide, ""},
      {{"-h"}, G::aide, ""},
      {{"zonee"}, G::erreur, ""},
      {{"quitter"}, G::erreur, ""},
      {{"reglages"}, G::erreur, ""},
      {{"zone", "2"}, G::erreur, ""},
      {{"plein", "--ecran"}, G::erreur, ""},
      {{"plein", "--ecran", "abc"}, G::erreur, ""},
      {{"plein", "--ecran", "-1"}, G::erreur, ""},
      {{"plein", "--ecran", "2", "3"}, G::erreur, ""},
      {{"plein", "2"}, G::erreur, ""},
      {{"--version"}, G::erreur, ""},
  };
  for (const auto& c : cas) {
    const LigneCommande ligne = lireLigneCommande(c.arguments);
    EXPECT_EQ(ligne.genre, c.genre) << c.arguments.join(' ').toStdString();
    EXPECT_EQ(ligne.cle, QString::fromUtf8(c.cle)) << c.arguments.join(' ').toStdString();
    // The message and the kind must agree both ways: an error always explains itself, and a valid
    // line or a help request carries no message.
    EXPECT_EQ(ligne.genre == G::erreur, !ligne.message.isEmpty()) << c.arguments.join(' ').toStdString();
  }
  EXPECT_EQ(lireLigneCommande({"zonee"}).message, QStringLiteral("action inconnue: « zonee »"));
}

TEST(Actions, LAideNommeChaqueAction) {
  const QString aide = texteAide();
  for (const char* action : {"zone", "plein [--ecran N]", "fenetre", "texte", "defilement", "copier", "--help"})
    EXPECT_TRUE(aide.contains(QString::fromUtf8(action))) << action;
}

// Flattens one level of the menu into "label=key" texts, with a dash for a separator, so that
// order and content are compared in one go. It does not go down into sousMenu, which has to be
// passed in a call of its own.
std::vector<QString> libelles(const std::vector<ElementMenu>& elements) {
  std::vector<QString> vus;
  for (const ElementMenu& e : elements) vus.push_back(e.separateur ? QStringLiteral("—") : e.libelle + "=" + e.cle);
  return vus;
}

// With no choice of screen to offer, the capture item keeps a key of its own, "plein:souris", and
// gets no submenu. An empty list of screens must give the same menu as a single screen.
TEST(MenuTray, UnEcranOuAucunDonneLElementSimple) {
  Ecran seul;
  seul.id = 1;
  for (const auto& reels : {std::vector<Ecran>{}, std::vector<Ecran>{seul}}) {
    const std::vector<QString> attendus{"Capturer une zone=zone",
                                        "Capturer l'écran=plein:souris",
                                        "Capturer une fenêtre=fenetre",
                                        "Copier le texte d'une zone=texte",
                                        "Capturer avec défilement=defilement",
                                        "—",
                                        "Copier la dernière capture=copier",
                                        "—",
                                        "Ouvrir Quillax=ouvrir",
                                        "Réglages…=reglages",
                                        "—",
                                        "Quitter Quillax=quitter"};
    const auto elements = elementsMenuTray(reels);
    EXPECT_EQ(libelles(elements), attendus);
    EXPECT_TRUE(elements[1].sousMenu.empty());
  }
}

TEST(MenuTray, DeuxEcransDonnentLeSousMenu) {
  Ecran gauche;
  gauche.id = 1;
  gauche.nom = QStringLiteral("GAUCHE");
  Ecran droite;
  droite.id = 2;
  const auto elements = elementsMenuTray({gauche, droite});
  // Still twelve entries, as with one screen: the submenu hangs under the existing item and adds
  // nothing to the top level. The assertion stops the test before the indexing below could run
  // past the end.
  ASSERT_EQ(elements.size(), 12u);
  EXPECT_EQ(elements[1].libelle, "Capturer l'écran");
  EXPECT_EQ(elements[1].cle, "") << "un sous-menu n'a pas de clé";
  // The second screen was given no name, so its label is built from its id, "Écran 2". The keys
  // carry the ids 1 and 2, not positions in the list, and 0 stands for all the screens together.
  const std::vector<QString> attendus{"Écran sous la souris=plein:souris", "—", "GAUCHE=plein:1", "Écran 2=plein:2",
                                      "Tous les écrans=plein:0"};
  EXPECT_EQ(libelles(elements[1].sousMenu), attendus);
}

// Where the desktop cannot do a scrolling capture, its item stays, disabled, and says why.
TEST(MenuTray, DefilementRefuseDitPourquoi) {
  const QString raison = QStringLiteral("GNOME sous Wayland fait passer chaque prise d'écran par son portail.");
  const auto elements = elementsMenuTray({}, raison);
  // Index 4 is the scrolling capture's place in the full menu. It keeps its place and its key when
  // refused, so the entries after it do not shift.
  const ElementMenu& defilement = elements[4];
  EXPECT_EQ(defilement.cle, "defilement");
  EXPECT_FALSE(defilement.actif);
  EXPECT_EQ(defilement.bulle, raison);
  EXPECT_TRUE(defilement.libelle.contains(QStringLiteral("indisponible"))) << defilement.libelle.toStdString();
  for (std::size_t i = 0; i < elements.size(); ++i)
    if (i != 4) EXPECT_TRUE(elements[i].actif) << elements[i].libelle.toStdString();
  EXPECT_TRUE(elementsMenuTray({})[4].actif);
}

// The desktop's name matters only under Wayland: X11 with GNOME still offers both modes. The name
// is searched without regard to case and inside a colon-separated list, so "ubuntu:GNOME" and
// "kde" are both recognised. Other Wayland desktops keep the manual mode alone.
TEST(DefilementPossible, SelonLeBureau) {
  const struct {
    Bureau bureau;
    const char* xdg;
    bool automatique;
    bool manuel;
    const char* dansLaRaison;  // empty where it is offered
  } cas[] = {
      {Bureau::X11, "GNOME", true, true, ""},
      {Bureau::Wayland, "sway", false, true, ""},
      {Bureau::Wayland, "", false, true, ""},
      {Bureau::Wayland, "ubuntu:GNOME", false, false, "GNOME"},
      {Bureau::Wayland, "KDE", false, false, "KDE"},
      {Bureau::Wayland, "kde", false, false, "KDE"},
      {Bureau::MacOS, "", false, false, "Linux"},
      {Bureau::Windows, "", false, false, "Linux"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.xdg);
    const DefilementPossible p = defilementPossible(c.bureau, QString::fromUtf8(c.xdg));
    EXPECT_EQ(p.automatique, c.automatique);
    EXPECT_EQ(p.manuel, c.manuel);
    // offert() follows the manual mode, so a desktop without the automatic one still counts as
    // offering the capture and gives no reason for refusal.
    EXPECT_EQ(p.offert(), c.manuel);
    if (*c.dansLaRaison)
      EXPECT_TRUE(p.raison.contains(QString::fromUtf8(c.dansLaRaison))) << p.raison.toStdString();
    else
      EXPECT_TRUE(p.raison.isEmpty()) << p.raison.toStdString();
  }
}

// Keycodes name physical keys, so the shortcut stays on the digit row even on layouts such as
// French AZERTY, where typing a digit needs Shift. X11 reports the lock states in the same mask as
// the held modifiers, so those bits must be dropped before comparing. What remains must be exactly
// Alt and Super: one missing or one extra is a refusal.
TEST(RaccourcisX11, ToucheParSaPlaceEtVerrousIgnores) {
  EXPECT_EQ(codeToucheChiffreX11(1), 10);
  EXPECT_EQ(codeToucheChiffreX11(2), 11);
  EXPECT_EQ(codeToucheChiffreX11(3), 12);
  const unsigned altSuper = MASQUE_ALT_X11 | MASQUE_SUPER_X11;
  EXPECT_TRUE(modificateursRaccourciX11(altSuper));
  EXPECT_TRUE(modificateursRaccourciX11(altSuper | MASQUE_NUM_X11));
  EXPECT_TRUE(modificateursRaccourciX11(altSuper | MASQUE_VERROU_X11 | MASQUE_NUM_X11));
  EXPECT_FALSE(modificateursRaccourciX11(MASQUE_ALT_X11));
  EXPECT_FALSE(modificateursRaccourciX11(MASQUE_SUPER_X11 | MASQUE_NUM_X11));
  EXPECT_FALSE(modificateursRaccourciX11(altSuper | (1u << 2))) << "avec Ctrl en plus, ce n'est plus le raccourci";
  EXPECT_FALSE(modificateursRaccourciX11(altSuper | 1u)) << "ni avec Maj";
}

TEST(TableRaccourcis, IdentifiantsUuidV4EtDeclenchement) {
  TableRaccourcis table;
  int appels = 0;
  const QString a = table.ajouter([&] { ++appels; });
  const QString b = table.ajouter([&] { appels += 10; });
  // The 4 that opens the third group is the UUID version, and the 8, 9, a or b that opens the
  // fourth is its variant. The anchors also rule out surrounding braces and upper case.
  const QRegularExpression uuid4(QStringLiteral("^[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}$"));
  EXPECT_TRUE(uuid4.match(a).hasMatch()) << a.toStdString();
  EXPECT_NE(a, b);
  EXPECT_TRUE(table.declencher(b));
  // The two actions add different amounts, so the total tells which one ran: 10 after b alone,
  // then 11 once a has run too.
  EXPECT_EQ(appels, 10);
  table.retirer(b);
  EXPECT_FALSE(table.declencher(b));
  EXPECT_TRUE(table.declencher(a));
  EXPECT_EQ(appels, 11);
  // An action that empties the table while it runs.
  const QString c = table.ajouter([&] { table.vider(); });
  // Emptying the table drops the very action that is running, so the call must not depend on the
  // entry once it has started. It still reports true, and a is gone afterwards.
  EXPECT_TRUE(table.declencher(c));
  EXPECT_FALSE(table.declencher(a));
}

TEST(ReponsesApplication, RouvrirMontreLaFenetreSeulementQuandAucuneNEstVisible) {
  test::FausseFenetre fenetre;
  // The second argument says whether a window is already visible. The return value is true either
  // way; only the recorded actions show the difference.
  EXPECT_TRUE(rouvrir(fenetre, true));
  EXPECT_TRUE(fenetre.actions.isEmpty()) << "une fenêtre visible: rien de plus";
  EXPECT_TRUE(rouvrir(fenetre, false));
  EXPECT_EQ(fenetre.actions, QStringList{"montrer"});
  EXPECT_TRUE(fenetre.visible());
}

}  // namespace
}  // namespace quillax
