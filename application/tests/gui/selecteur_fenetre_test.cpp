/*
 * Checks what the window picker shows for each answer of the engine: cards, empty list, refused
 * previews, failed listing and a listing overtaken by a refresh. Most tests set the server's
 * answers, open the dialog through the fixture and wait for a visible state before looking at the
 * widgets. Where the moment of an answer matters, the listing's handler waits at the fixture's
 * gate, so the state in between can be checked without depending on timing. One test builds a card
 * alone, with neither server nor dialog.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QTest>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <mutex>

#include "gui/selecteur_fenetre_fixture.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/reglages_systeme.hpp"
#include "support/attente.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::AUCUNE;
using test::Etat;
using test::liste;
using test::png;
using test::REGLAGES;
using test::SelecteurFenetre;

TEST_F(SelecteurFenetre, UneCarteParFenetreDansLOrdre) {
  lister(3);
  auto dialogue = ouvrir();
  // Checked before the test lets the event loop run, so the progress is seen while the listing is
  // still on its way.
  EXPECT_TRUE(progression(dialogue.get())->isVisible()) << "chargement";
  ASSERT_TRUE(grilleMontree(*dialogue));
  ASSERT_TRUE(apercusArrives(*dialogue));
  const QList<CarteFenetre*> liste = cartes(*dialogue);
  ASSERT_EQ(liste.size(), 3);
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(liste[i]->fenetre().id, i + 1);
    EXPECT_EQ(liste[i]->etatApercu(), Etat::image);
    EXPECT_EQ(liste[i]->height(), 204);
    EXPECT_LE(liste[i]->width(), 250);
    QStringList lignes;
    // The texts are found by `dynamic_cast` among all child widgets. `isVisibleTo` leaves out a
    // line that the card has hidden, and the order of the children gives the order of the lines.
    for (const QWidget* widget : liste[i]->findChildren<QWidget*>())
      if (auto* texte = dynamic_cast<const TexteLimite*>(widget); texte && texte->isVisibleTo(liste[i]))
        lignes << texte->texte();
    const QString application = QStringLiteral("Application %1").arg(i + 1);
    // The second window's title is its application: one line only.
    const QStringList attendues =
        i == 1 ? QStringList{application} : QStringList{application, QStringLiteral("Document %1.txt").arg(i + 1)};
    EXPECT_EQ(lignes, attendues);
  }
  EXPECT_EQ(liste[0]->y(), liste[1]->y()) << "côte à côte";
  // Qt's `right()` is the last column inside the rectangle, hence the extra 1: a card at 0 that is
  // 250 wide has `right()` 249, and a neighbour at 260 gives 260 - 249 - 1 = 10.
  EXPECT_EQ(liste[1]->x() - liste[0]->geometry().right() - 1, 10) << "10 d'écart";
  EXPECT_TRUE(test::textesVisibles(dialogue.get()).contains(QStringLiteral("Capturer une fenêtre")));
  EXPECT_FALSE(dialogue->texteRefus());
}

// The card's lines of text as shown: its program, then its title when that says more. A window
// whose program is unknown (no process id on X11) is named by its title alone.
TEST(CarteFenetreSeule, LignesSelonApplicationEtTitre) {
  const struct {
    const char* application;
    const char* titre;
    QStringList lignes;
  } cas[] = {
      {"Éditeur", "notes.txt", {"Éditeur", "notes.txt"}},
      {"Éditeur", "Éditeur", {"Éditeur"}},
      {"Éditeur", "", {"Éditeur"}},
      {"", "notes.txt", {"notes.txt"}},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(std::string(c.application) + " / " + c.titre);
    // The card is never shown. `isVisibleTo` still works, as it tells whether the line would be
    // visible if the card were.
    CarteFenetre carte({1, QString::fromUtf8(c.titre), QString::fromUtf8(c.application), 640, 480}, [] {});
    QStringList lignes;
    for (const QWidget* widget : carte.findChildren<QWidget*>())
      if (auto* texte = dynamic_cast<const TexteLimite*>(widget); texte && texte->isVisibleTo(&carte))
        lignes << texte->texte();
    // Joined into one string so that a failure prints both sets of lines readably.
    EXPECT_EQ(lignes.join(" | ").toStdString(), c.lignes.join(" | ").toStdString());
  }
}

TEST_F(SelecteurFenetre, ListeVide) {
  lister(0);
  auto dialogue = ouvrir();
  // Waits for the sentence and not for the grid, which stays hidden when there is no window.
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::textesVisibles(dialogue.get()).contains(AUCUNE); }, 10000));
  EXPECT_FALSE(dialogue->grille()->isVisible());
  EXPECT_FALSE(progression(dialogue.get())->isVisible());
}

// Only a refusal for lack of permission brings the banner, once whatever the number of
// refused previews; any failed preview leaves the dim icon on its card.
TEST_F(SelecteurFenetre, BandeauDeRefusUneFois) {
  const struct {
    int statut;
    bool bandeau;
  } cas[] = {{403, true}, {404, false}, {500, false}};
  const QString refus = QStringLiteral("Quillax n'a pas l'autorisation d'enregistrer l'écran.");
  for (const auto& c : cas) {
    SCOPED_TRACE(c.statut);
    // The three cases send the same body, with the same sentence and `autorisation` false; only
    // the status differs, so it alone decides whether the banner appears.
    lister(6, c.statut, R"({"erreur":")" + refus.toStdString() + R"(","autorisation":false})");
    auto dialogue = ouvrir();
    ASSERT_TRUE(grilleMontree(*dialogue));
    ASSERT_TRUE(apercusArrives(*dialogue));
    // At least two refused previews are needed, or showing the banner once would prove nothing.
    ASSERT_GE(enVue(*dialogue), 2);
    for (CarteFenetre* carte : cartes(*dialogue))
      if (dialogue->grille()->enVue(carte)) {
        EXPECT_EQ(carte->etatApercu(), Etat::echec);
      }
    const QStringList textes = test::textesVisibles(dialogue.get());
    EXPECT_EQ(textes.count(refus), c.bandeau ? 1 : 0);
    EXPECT_EQ(textes.count(REGLAGES), c.bandeau ? 1 : 0);
    EXPECT_EQ(dialogue->texteRefus().has_value(), c.bandeau);
  }
}

TEST_F(SelecteurFenetre, BandeauOuvreLesReglagesEtPartALActualisation) {
  // The body has no `autorisation` field: status 403 is enough to bring the banner.
  lister(2, 403, R"({"erreur":"Autorisation refusée."})");
  auto dialogue = ouvrir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::bouton(dialogue.get(), REGLAGES) != nullptr; }, 10000));
  // The dialog is made small to check that the banner's texts still fit; an empty result below
  // means that none is cut.
  dialogue->resize(560, 420);
  QCoreApplication::processEvents();
  EXPECT_EQ(test::textesRognes(dialogue.get()), "");
  QTest::mouseClick(test::bouton(dialogue.get(), REGLAGES), Qt::LeftButton);
  const fs::path trace = outils_.chemin() / "trace";
  // The shell creates the file before `printf` fills it, so existing is not enough: the size has
  // to be above zero too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(trace) && fs::file_size(trace) > 0; }, 10000));
  std::ifstream flux(trace);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(flux), {}), ADRESSE_REGLAGES_ECRAN.toStdString());

  lister(2);
  actualiser(*dialogue);
  // The banner goes with the click itself, before the new listing has come back.
  EXPECT_FALSE(dialogue->texteRefus());
  EXPECT_EQ(test::bouton(dialogue.get(), REGLAGES), nullptr);
  ASSERT_TRUE(grilleMontree(*dialogue));
  ASSERT_TRUE(apercusArrives(*dialogue));
  // Checked a second time because the banner is tied to the previews, which have only now arrived.
  EXPECT_EQ(test::bouton(dialogue.get(), REGLAGES), nullptr);
}

TEST_F(SelecteurFenetre, ReglagesInaccessiblesDansLaNotification) {
  test::DossierTemporaire vide;
  // PATH now holds one empty folder, which also hides the fixture's `xdg-open`, so no opener can
  // be found.
  test::VariableTemporaire sansOuvreur("PATH", vide.chemin().string());
  Navigateur navigateur(new QWidget);
  navigateur.show();
  lister(1, 403, R"({"erreur":"Autorisation refusée."})");
  // Declared after `navigateur`, so it is destroyed first and the parent does not delete an object
  // living on the stack.
  DialogueFenetres dialogue(api_, &navigateur);
  dialogue.show();
  ASSERT_TRUE(QTest::qWaitFor([&] { return test::bouton(&dialogue, REGLAGES) != nullptr; }, 10000));
  QTest::mouseClick(test::bouton(&dialogue, REGLAGES), Qt::LeftButton);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] { return navigateur.notificationAffichee().startsWith(QStringLiteral("Réglages Système inaccessibles: ")); },
      10000))
      << navigateur.notificationAffichee().toStdString();
}

TEST_F(SelecteurFenetre, EchecDeListePuisActualisation) {
  // An empty `texte` means that the wording is left open: the second answer is valid JSON without
  // the expected field, and the test then asks only for some sentence that is not empty.
  const struct {
    const char* nom;
    int statut;
    std::string corps;
    QString texte;
  } cas[] = {{"erreur du moteur", 500, R"({"erreur":"wmctrl introuvable."})", QStringLiteral("wmctrl introuvable.")},
             {"réponse illisible", 200, R"({"autre":[]})", QString()}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.nom);
    serveur_.repondre("GET", "/api/fenetres", c.statut, c.corps);
    auto dialogue = ouvrir();
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogue->erreurChargement().has_value(); }, 10000));
    if (!c.texte.isEmpty()) {
      EXPECT_EQ(*dialogue->erreurChargement(), c.texte);
    }
    EXPECT_FALSE(dialogue->erreurChargement()->isEmpty());
    EXPECT_TRUE(test::textesVisibles(dialogue.get()).contains(*dialogue->erreurChargement()));
    EXPECT_FALSE(dialogue->grille()->isVisible());

    // Copied because the refresh clears the error, while the test still needs its text to check
    // that it has left the screen.
    const QString erreur = *dialogue->erreurChargement();
    for (int id = 1; id <= 2; ++id)
      serveur_.repondre("GET", "/api/fenetres/" + std::to_string(id) + "/apercu", 200, png(300, 200), "image/png");
    // The next listing waits until the test lets it go, so that the progress shows.
    vanne_.fermer();
    serveur_.definir("GET", "/api/fenetres", [this](const httplib::Request&, httplib::Response& reponse) {
      vanne_.attendre();
      reponse.set_content(liste(2), "application/json");
    });
    actualiser(*dialogue);
    // The handler is held at the gate, so the listing cannot end before these checks however fast
    // the server is.
    EXPECT_TRUE(progression(dialogue.get())->isVisible());
    EXPECT_FALSE(dialogue->erreurChargement());
    EXPECT_FALSE(test::textesVisibles(dialogue.get()).contains(erreur));
    vanne_.ouvrir();
    ASSERT_TRUE(grilleMontree(*dialogue));
    EXPECT_EQ(cartes(*dialogue).size(), 2);
    EXPECT_FALSE(progression(dialogue.get())->isVisible());
  }
}

// A failure sentence of several lines shows whole, in the picker as the engine opens it and
// once the picker is as narrow as the smallest main window allows.
TEST_F(SelecteurFenetre, MessageDEchecLongEntier) {
  const QString message = QStringLiteral(
      "La liste des fenêtres est indisponible: le gestionnaire de fenêtres ne répond pas. Réessayez dans un instant; "
      "si cela dure, relancez votre session.");
  // Built by the JSON library, which takes care of any escaping in the sentence.
  serveur_.repondre("GET", "/api/fenetres", 500, Json{{"erreur", message.toStdString()}}.dump());
  auto dialogue = ouvrir();
  ASSERT_TRUE(QTest::qWaitFor([&] { return dialogue->erreurChargement().has_value(); }, 10000));
  QLabel* texte = nullptr;
  for (QLabel* label : dialogue->findChildren<QLabel*>())
    if (label->text() == message) texte = label;
  ASSERT_NE(texte, nullptr);
  // The list is evaluated once, before the first resize, so its first entry is the width the
  // dialog opened with.
  for (const int largeur : {dialogue->width(), 600}) {
    SCOPED_TRACE(largeur);
    dialogue->resize(largeur, dialogue->height());
    ASSERT_TRUE(QTest::qWaitFor([&] { return dialogue->width() == largeur && texte->isVisible(); }, 5000));
    QApplication::processEvents();
    // The first check proves that the sentence wraps at this width, without which the second would
    // mean little; the second asks for a label as tall as its wrapped text.
    EXPECT_GE(texte->heightForWidth(texte->width()), 2 * texte->fontMetrics().lineSpacing());
    EXPECT_GE(texte->height(), texte->heightForWidth(texte->width()));
  }
}

// A listing that a refresh has replaced is dropped when it answers at last.
TEST_F(SelecteurFenetre, ListeRemplaceeIgnoree) {
  // Kept for the previews of windows 1 and 2; the listing it registers is replaced just below.
  lister(2);
  // Atomic because the server may run two handlers at once on different threads, one of them
  // waiting at the gate.
  std::atomic<int> reponses = 0;
  vanne_.fermer();
  serveur_.definir("GET", "/api/fenetres", [&](const httplib::Request&, httplib::Response& reponse) {
    // The first listing waits for the test; the second answers at once.
    if (reponses++ == 0) {
      vanne_.attendre();
      reponse.set_content(liste(5), "application/json");
    } else {
      reponse.set_content(liste(2), "application/json");
    }
  });
  auto dialogue = ouvrir();
  // The first request has to reach the server before the refresh; otherwise the refresh could be
  // the one that gets the held answer.
  ASSERT_TRUE(QTest::qWaitFor([&] { return demandesListe() == 1; }, 10000));
  actualiser(*dialogue);
  ASSERT_TRUE(grilleMontree(*dialogue));
  // Two cards come from the second answer, while the first, of five windows, is still held.
  EXPECT_EQ(cartes(*dialogue).size(), 2);
  vanne_.ouvrir();
  // A listing sent after the held one has been answered comes back after it.
  EXPECT_EQ(test::attendre(api_.fenetres()).size(), 2u);
  QCoreApplication::processEvents();
  // Five windows here would mean that the late first answer had replaced the newer one.
  EXPECT_EQ(dialogue->fenetres()->size(), 2u);
  EXPECT_EQ(cartes(*dialogue).size(), 2);
}

}  // namespace
}  // namespace quillax
