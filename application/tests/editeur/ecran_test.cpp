// The editor screen over a real engine, driven by mouse and key events: drawing each kind,
// selecting, moving and editing, the keys, the bars, saving and reopening, leaving, loading.
#include <gtest/gtest.h>

#include <QDialog>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <csignal>
#include <functional>

#include "annotations/forme.hpp"
#include "annotations/masque.hpp"
#include "annotations/numero.hpp"
#include "annotations/texte.hpp"
#include "capture/service_capture.hpp"
#include "ecrans/contexte.hpp"
#include "ecrans/editeur/barre_options.hpp"
#include "ecrans/editeur/barre_outils.hpp"
#include "ecrans/editeur/clavier_editeur.hpp"
#include "moteur_editeur.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

using namespace annotations;
using test::attendre;
using test::attendreQue;
using test::dialogueOuvert;

// Clicks the button carrying this label, as a user would. It returns void because gtest's ASSERT
// macros return from the function they stand in. For the same reason, a failure here ends this
// helper but not the test that called it.
void repondre(QDialog* dialogue, const QString& bouton) {
  ASSERT_NE(dialogue, nullptr);
  QPushButton* b = test::bouton<QPushButton>(dialogue, bouton);
  ASSERT_NE(b, nullptr) << bouton.toStdString();
  QTest::mouseClick(b, Qt::LeftButton);
}

// Replaces the whole content of the dialog's text field, including any text already in it, then
// confirms through repondre. The field is found by its type, so the dialog must hold a
// QPlainTextEdit.
void ecrireEtValider(QDialog* dialogue, const QString& texte) {
  ASSERT_NE(dialogue, nullptr);
  auto* champ = dialogue->findChild<QPlainTextEdit*>();
  ASSERT_NE(champ, nullptr);
  champ->setPlainText(texte);
  repondre(dialogue, QStringLiteral("Valider"));
}

// gtest builds a new fixture for every test, so each one starts with its own engine and a freshly
// imported capture. Nothing saved by one test can be seen by another.
class Editeur : public testing::Test {
 protected:
  // Picks the tool by clicking its button in the bar, not by setting the model, so the link from
  // bar to model is exercised in every test that uses it. The check stops later mouse events from
  // being read as the wrong tool's work without notice.
  void choisir(test::EditeurOuvert& ouvert, Outil outil) {
    QTest::mouseClick(ouvert.editeur()->barreOutils()->bouton(outil), Qt::LeftButton);
    ASSERT_EQ(ouvert.editeur()->modele().outil(), outil);
  }
  // Sends the key press and release straight to the canvas, so the shortcuts are tested from the
  // widget that also receives the drawing.
  void touche(test::EditeurOuvert& ouvert, int cle, Qt::KeyboardModifiers modificateurs = Qt::NoModifier) {
    QTest::keyClick(ouvert.canvas(), static_cast<Qt::Key>(cle), modificateurs);
  }

  // Must stay declared before capture_: members are initialised in declaration order, and capture_
  // is imported through this engine.
  test::MoteurEditeur moteur_;
  // The picture is 1000 by 600, and the points given to glisser and toucher are positions in it.
  // Points used by the tests have to stay within these limits.
  Capture capture_ = moteur_.importer(test::imageEssai(1000, 600));
};

// Goes through the tools by the gesture they need: a drag for eight of them, a click and a dialog
// for text, a click alone for numbers. The new object is expected at the end of the list each
// time.
TEST_F(Editeur, DessineChaqueGenreALaSouris) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ASSERT_TRUE(ouvert.editeur()->charge());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  EXPECT_EQ(modele.outil(), Outil::fleche);
  EXPECT_EQ(modele.epaisseur(), 3);
  for (Outil outil : {Outil::crayon, Outil::ligne, Outil::fleche, Outil::rectangle, Outil::ellipse, Outil::surligneur,
                      Outil::flou, Outil::pixel}) {
    choisir(ouvert, outil);
    // Counted before the drag because the list keeps growing through the loop: what is checked is
    // that one drag adds exactly one object.
    const std::size_t avant = modele.annotations().size();
    ouvert.glisser({100, 100}, {300, 250});
    ASSERT_EQ(modele.annotations().size(), avant + 1) << nom(outil).toStdString();
    const Annotation& objet = *modele.annotations().back();
    EXPECT_EQ(objet.type(), nom(outil)) << nom(outil).toStdString();
    // Normalised so that left and bottom mean the same for every kind, whatever the sign of its
    // width and height. The drag from (100, 100) to (300, 250) should give left 100 and bottom
    // 250, with 1.5 of slack for the passage between picture and screen positions.
    const QRectF bornes = _normaliser(objet.bornes());
    EXPECT_NEAR(bornes.left(), 100, 1.5) << nom(outil).toStdString();
    EXPECT_NEAR(bornes.bottom(), 250, 1.5) << nom(outil).toStdString();
  }
  EXPECT_TRUE(ouvert.editeur()->boutonEnregistrer()->isVisible());

  choisir(ouvert, Outil::texte);
  // With the text tool a click opens a dialog, and the object is added once the dialog is
  // confirmed. Until then the last object is still the one drawn with Outil::pixel, which is why
  // the test waits for the last type to change.
  ouvert.toucher({400, 400});
  QDialog* dialogue = dialogueOuvert(ouvert.editeur());
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->windowTitle(), "Ajouter un texte");
  ecrireEtValider(dialogue, QStringLiteral("  Bonjour  "));
  ASSERT_TRUE(attendreQue([&] { return modele.annotations().back()->type() == "texte"; }));
  const auto& texte = dynamic_cast<const Texte&>(*modele.annotations().back());
  // The spaces typed around the word are removed before the text is stored.
  EXPECT_EQ(texte.texte, "Bonjour");
  EXPECT_NEAR(texte.position.x(), 400, 1.5);

  choisir(ouvert, Outil::numero);
  // Two clicks, because the value comes from the numbers already placed: the second one must carry
  // 2.
  ouvert.toucher({500, 450});
  ouvert.toucher({560, 450});
  ASSERT_EQ(modele.annotations().back()->type(), "numero");
  EXPECT_EQ(dynamic_cast<const Numero&>(*modele.annotations().back()).n, 2);
  // Eight dragged objects, one text and two numbers make 11.
  EXPECT_EQ(modele.annotations().size(), 11u);
}

// Blurs are kept by picture: those of a closed editor's picture would only wait for the
// budget to push them out.
TEST_F(Editeur, SesFlousPartentAvecLui) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ASSERT_TRUE(ouvert.editeur()->charge());
  choisir(ouvert, Outil::flou);
  ouvert.glisser({100, 100}, {300, 250});
  // A copied QImage shares its pixels with the original and keeps them alive, so the same picture
  // can still be asked about once the editor has gone.
  const QImage image = ouvert.editeur()->image();
  const auto& masque = dynamic_cast<const Masque&>(*ouvert.editeur()->modele().annotations().back());
  // Copied by value because masque refers to an object of the editor's model and must not be used
  // after the editor is closed, while the zone is still needed then.
  const ZoneFloue zone = *zoneFloue(masque, image, QImage());
  // The blur has to be present before closing. Otherwise the final check would pass simply because
  // it had never been computed.
  ASSERT_TRUE(attendreQue([&] { return zoneFlouteePrete(image, zone); }));
  ouvert.navigateur().fermer(ouvert.editeur(), true);
  EXPECT_TRUE(attendreQue([&] { return !zoneFlouteePrete(image, zone); }, 5000));
}

// Uses the arrow, the tool active on opening. A click without movement and a drag of one pixel
// each way must both leave no object, no undo step and nothing to save.
TEST_F(Editeur, UnAppuiSansVraiGlisseNeLaissePasDeTrace) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  ouvert.toucher({100, 100});
  ouvert.glisser({100, 100}, {101, 101});
  EXPECT_TRUE(modele.annotations().empty());
  EXPECT_FALSE(modele.peutAnnuler());
  EXPECT_FALSE(ouvert.editeur()->boutonEnregistrer()->isVisible());
}

TEST_F(Editeur, SelectionnerDeplacerEtModifierUnTexte) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  // Added through the model to skip the dialog. It already counts as one history entry, so the
  // move brings the total to 2 and the confirmed edit to 3.
  modele.ajouterTexte({200, 200}, QStringLiteral("Avant"));
  choisir(ouvert, Outil::selection);
  const QRectF bornes = modele.annotations()[0]->bornes();
  // Dragging by (100, 50) from the middle of the text must shift its position by the same amount,
  // from (200, 200) to (300, 250). The grab point itself does not matter.
  ouvert.glisser(bornes.center(), bornes.center() + QPointF(100, 50));
  // This pointer is read until the end of the test, which relies on moving and editing changing
  // the object in place and not replacing it in the list.
  auto* texte = dynamic_cast<Texte*>(modele.annotations()[0].get());
  EXPECT_EQ(modele.selection(), texte);
  EXPECT_NEAR(texte->position.x(), 300, 1.5);
  EXPECT_NEAR(texte->position.y(), 250, 1.5);
  EXPECT_EQ(modele.entreesHistorique(), 2);

  // The centre is computed again from the current bounds, since the drag has just moved the text.
  QTest::mouseDClick(ouvert.canvas(), Qt::LeftButton, Qt::NoModifier, ouvert.ecran(texte->bornes().center()));
  QDialog* dialogue = dialogueOuvert(ouvert.editeur());
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->windowTitle(), "Modifier le texte");
  EXPECT_EQ(dialogue->findChild<QPlainTextEdit*>()->toPlainText(), "Avant");
  ecrireEtValider(dialogue, QStringLiteral("Après\nsur deux lignes"));
  ASSERT_TRUE(attendreQue([&] { return texte->texte != "Avant"; }));
  EXPECT_EQ(texte->texte, "Après\nsur deux lignes");
  EXPECT_EQ(modele.entreesHistorique(), 3);

  // A cancelled edit must leave both the text and the history count alone: an entry added here
  // would give the user an undo step that does nothing.
  QTest::mouseDClick(ouvert.canvas(), Qt::LeftButton, Qt::NoModifier, ouvert.ecran(texte->bornes().center()));
  repondre(dialogueOuvert(ouvert.editeur()), QStringLiteral("Annuler"));
  // Lets the answer reach the editor before checking. As the expected result is that nothing
  // changes, there is no condition to wait for.
  QCoreApplication::processEvents();
  EXPECT_EQ(texte->texte, "Après\nsur deux lignes");
  EXPECT_EQ(modele.entreesHistorique(), 3) << "annulé: rien ne change";
}

TEST_F(Editeur, Clavier) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  ouvert.glisser({100, 100}, {300, 300});
  ouvert.glisser({400, 100}, {500, 300});
  ASSERT_EQ(modele.annotations().size(), 2u);

  // Object counts through the sequence: 2, Z alone leaves 2, Ctrl+Z gives 1, Meta+Z gives 0, the
  // two Shift variants bring back 1 then 2. One more Ctrl+Z gives 1, Y alone changes nothing, and
  // Ctrl+Y returns to 2.
  touche(ouvert, Qt::Key_Z);
  EXPECT_EQ(modele.annotations().size(), 2u) << "Z seul ne fait rien";
  touche(ouvert, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(modele.annotations().size(), 1u);
  touche(ouvert, Qt::Key_Z, Qt::MetaModifier);
  EXPECT_EQ(modele.annotations().size(), 0u);
  touche(ouvert, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
  EXPECT_EQ(modele.annotations().size(), 1u);
  touche(ouvert, Qt::Key_Z, Qt::MetaModifier | Qt::ShiftModifier);
  EXPECT_EQ(modele.annotations().size(), 2u);
  touche(ouvert, Qt::Key_Z, Qt::ControlModifier);
  touche(ouvert, Qt::Key_Y);
  EXPECT_EQ(modele.annotations().size(), 1u) << "Y seul ne fait rien";
  touche(ouvert, Qt::Key_Y, Qt::ControlModifier);
  EXPECT_EQ(modele.annotations().size(), 2u) << "Ctrl+Y rétablit hors de macOS";
  struct Bulles {
    Bureau bureau;
    const char* annuler;
    const char* retablir;
  };
  // The desktop is passed as an argument, so the tooltips of the three systems are checked
  // whichever one runs the tests.
  for (const Bulles& b : {Bulles{Bureau::MacOS, "Annuler (Cmd+Z)", "Rétablir (Maj+Cmd+Z)"},
                          Bulles{Bureau::X11, "Annuler (Ctrl+Z)", "Rétablir (Ctrl+Maj+Z ou Ctrl+Y)"},
                          Bulles{Bureau::Windows, "Annuler (Ctrl+Z)", "Rétablir (Ctrl+Maj+Z ou Ctrl+Y)"}}) {
    EXPECT_EQ(_bulleAnnuler(b.bureau), QString::fromUtf8(b.annuler));
    EXPECT_EQ(_bulleRetablir(b.bureau), QString::fromUtf8(b.retablir));
  }

  const QString avant = modele.serialiser();
  // Built and sent by hand instead of with touche, because the event must still be at hand
  // afterwards to read whether it was accepted.
  QKeyEvent suppression(QEvent::KeyPress, Qt::Key_Backspace, Qt::NoModifier);
  QCoreApplication::sendEvent(ouvert.canvas(), &suppression);
  EXPECT_TRUE(suppression.isAccepted()) << "consommée sans sélection";
  EXPECT_EQ(modele.serialiser(), avant);
  // Qt passes a key press that a widget does not accept on to its parents, so a refusal here means
  // that none of the widgets it reached took the key.
  QKeyEvent autre(QEvent::KeyPress, Qt::Key_Q, Qt::NoModifier);
  QCoreApplication::sendEvent(ouvert.canvas(), &autre);
  EXPECT_FALSE(autre.isAccepted()) << "une autre touche poursuit son chemin";

  choisir(ouvert, Outil::selection);
  // The middle of the second arrow, drawn from (400, 100) to (500, 300). Deleting it leaves the
  // first one for the selection made further down.
  ouvert.toucher({450, 200});
  ASSERT_NE(modele.selection(), nullptr);
  touche(ouvert, Qt::Key_Delete);
  EXPECT_EQ(modele.annotations().size(), 1u);

  choisir(ouvert, Outil::recadrage);
  ouvert.glisser({50, 50}, {650, 450});
  ASSERT_TRUE(modele.recadrage());
  EXPECT_TRUE(test::textesVisibles(ouvert.editeur()).contains("Recadrer"));
  // Escape drops the pending crop here. Later in this test, with an object selected and no crop,
  // the same key clears the selection.
  touche(ouvert, Qt::Key_Escape);
  EXPECT_FALSE(modele.recadrage());
  EXPECT_FALSE(test::textesVisibles(ouvert.editeur()).contains("Recadrer"));

  // Reports whether a key press was taken. A QKeyEvent starts out accepted, so a false result
  // means that it was explicitly ignored on its way.
  const auto accepte = [&](int cle, Qt::KeyboardModifiers modificateurs) {
    QKeyEvent evenement(QEvent::KeyPress, cle, modificateurs);
    QCoreApplication::sendEvent(ouvert.canvas(), &evenement);
    return evenement.isAccepted();
  };
  choisir(ouvert, Outil::selection);
  // The middle of the remaining arrow, from (100, 100) to (300, 300). Something must be selected
  // because the outcome of the copy shortcut depends on it: refused with a selection, taken
  // without one.
  ouvert.toucher({200, 200});
  ASSERT_NE(modele.selection(), nullptr);
  EXPECT_FALSE(accepte(Qt::Key_C, Qt::ControlModifier)) << "Ctrl+C avec une sélection n'est pas pour l'éditeur";
  touche(ouvert, Qt::Key_Escape);
  EXPECT_EQ(modele.selection(), nullptr);
  EXPECT_TRUE(accepte(Qt::Key_C, Qt::MetaModifier)) << "Cmd+C sans sélection est pris";
  // The copy it started runs to its end before the next action.
  ASSERT_TRUE(attendreQue([&] { return !ouvert.editeur()->occupe(); }));
  EXPECT_FALSE(accepte(Qt::Key_C, Qt::NoModifier));
  // The last argument marks the event as an auto-repeat, the kind sent while a key is held down.
  // Holding Ctrl+Z therefore does not run through the history.
  QKeyEvent repetee(QEvent::KeyPress, Qt::Key_Z, Qt::ControlModifier, QString(), true);
  QCoreApplication::sendEvent(ouvert.canvas(), &repetee);
  EXPECT_FALSE(repetee.isAccepted()) << "une répétition n'est pas traitée";

  touche(ouvert, Qt::Key_S, Qt::ControlModifier);
  // The save is still running when the key event returns, hence the busy state here. Its results
  // can be checked only after the wait that follows.
  EXPECT_TRUE(ouvert.editeur()->occupe());
  ASSERT_TRUE(attendreQue([&] { return !ouvert.editeur()->occupe(); }));
  EXPECT_FALSE(modele.modifie());
  EXPECT_TRUE(ouvert.editeur()->capture().annote);
  EXPECT_EQ(ouvert.navigateur().notificationAffichee(), "Capture enregistrée.");
  EXPECT_FALSE(ouvert.editeur()->boutonEnregistrer()->isVisible());
}

TEST_F(Editeur, BarreDOutils) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  BarreOutils* barre = ouvert.editeur()->barreOutils();
  // On opening, the arrow's button must be checked and the others not, the same starting tool as
  // in the model.
  for (Outil outil : outils) {
    EXPECT_EQ(barre->bouton(outil)->toolTip(), libelle(outil));
    EXPECT_EQ(barre->bouton(outil)->size(), QSize(34, 34));
    EXPECT_EQ(barre->bouton(outil)->isChecked(), outil == Outil::fleche) << nom(outil).toStdString();
  }
  ouvert.glisser({100, 100}, {300, 300});
  choisir(ouvert, Outil::selection);
  ouvert.toucher({200, 200});
  ASSERT_NE(modele.selection(), nullptr);
  // From here the test follows what a change of tool keeps: cropping clears the selection,
  // choosing the crop tool again keeps the rectangle, and moving to the selection tool drops it.
  choisir(ouvert, Outil::recadrage);
  EXPECT_EQ(modele.selection(), nullptr) << "le recadrage efface la sélection";
  ouvert.glisser({50, 50}, {400, 400});
  ASSERT_TRUE(modele.recadrage());
  choisir(ouvert, Outil::recadrage);
  EXPECT_TRUE(modele.recadrage()) << "le même outil garde le rectangle";
  choisir(ouvert, Outil::selection);
  EXPECT_FALSE(modele.recadrage()) << "la sélection efface le recadrage";
  // Selects the arrow again so that the pencil has a selection to clear. Without this click the
  // next check would pass with nothing tested.
  ouvert.toucher({200, 200});
  choisir(ouvert, Outil::crayon);
  EXPECT_EQ(modele.selection(), nullptr) << "le crayon efface la sélection";
  EXPECT_TRUE(barre->bouton(Outil::crayon)->isChecked());
  EXPECT_FALSE(barre->bouton(Outil::selection)->isChecked());
  EXPECT_EQ(ouvert.canvas()->cursor().shape(), Qt::CrossCursor);
  choisir(ouvert, Outil::selection);
  EXPECT_EQ(ouvert.canvas()->cursor().shape(), Qt::ArrowCursor);
}

TEST_F(Editeur, BoutDeLaBarreDOptions) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  const auto textes = [&] { return test::textesVisibles(ouvert.editeur()); };
  ouvert.glisser({100, 100}, {300, 300});
  choisir(ouvert, Outil::recadrage);
  // A drag 3 wide and 150 high: one side that is too short is enough for no crop to be offered.
  // The next drag, 640 by 480, is accepted.
  ouvert.glisser({50, 50}, {53, 200});
  EXPECT_FALSE(textes().contains("Recadrer")) << "3 de large: pas de recadrage";
  ouvert.glisser({50, 50}, {690, 530});
  EXPECT_TRUE(textes().contains("Recadrer"));
  EXPECT_TRUE(textes().contains("Annuler"));
  // Cancelling the crop from the options bar leaves the arrow in place, so it can be selected and
  // deleted just below.
  QTest::mouseClick(test::bouton<QPushButton>(ouvert.editeur(), QStringLiteral("Annuler")), Qt::LeftButton);
  EXPECT_FALSE(modele.recadrage());
  choisir(ouvert, Outil::selection);
  ouvert.toucher({200, 200});
  ASSERT_NE(modele.selection(), nullptr);
  EXPECT_TRUE(textes().contains("1 élément sélectionné"));
  QTest::mouseClick(test::bouton<QPushButton>(ouvert.editeur(), QStringLiteral("Supprimer l'élément")), Qt::LeftButton);
  EXPECT_TRUE(modele.annotations().empty());
  EXPECT_FALSE(textes().contains("1 élément sélectionné"));

  // isVisibleTo tells whether the slider would show if the editor did, so the result does not
  // depend on the state of the window itself.
  EXPECT_FALSE(ouvert.editeur()->barreOptions()->curseurTaille()->isVisibleTo(ouvert.editeur()));
  choisir(ouvert, Outil::texte);
  EXPECT_TRUE(ouvert.editeur()->barreOptions()->curseurTaille()->isVisibleTo(ouvert.editeur()));
  EXPECT_EQ(test::textesRognes(ouvert.editeur()), "");
}

TEST_F(Editeur, TitreLongCoupePlutotQueLesActions) {
  // A modified copy: capture_ keeps its own values. The screen name is 24 characters repeated 8
  // times, 192 in all, far more than a window 940 wide can show beside the buttons.
  Capture capture = capture_;
  capture.ecran = QString(QStringLiteral("Écran externe très long ")).repeated(8);
  capture.epingle = true;
  test::EditeurOuvert ouvert(capture, moteur_.api(), {940, 620});
  // An unsaved drawing makes the save button appear, which leaves the title even less room.
  ouvert.glisser({100, 100}, {300, 300});
  QCoreApplication::processEvents();
  QPushButton* enregistrer = ouvert.editeur()->boutonEnregistrer();
  ASSERT_TRUE(enregistrer->isVisible());
  EXPECT_LE(ouvert.navigateur().minimumSizeHint().width(), 940) << "le titre ne force pas une fenêtre plus large";
  EXPECT_LE(ouvert.editeur()->width(), 940);
  // The button's bottom right corner, expressed in the editor's coordinates, must lie inside the
  // editor. A title that refused to shrink would push it out.
  EXPECT_TRUE(ouvert.editeur()->rect().contains(enregistrer->mapTo(ouvert.editeur(), enregistrer->rect().bottomRight())));
  EXPECT_EQ(test::textesRognes(ouvert.editeur()), "");
}

TEST_F(Editeur, CouleurEtEpaisseurDeLaSelection) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  ouvert.glisser({100, 100}, {400, 300});
  // Saved first so that the model starts out unmodified: the save button seen later can then come
  // from the width change alone.
  touche(ouvert, Qt::Key_S, Qt::ControlModifier);
  ASSERT_TRUE(attendreQue([&] { return !ouvert.editeur()->occupe(); }));
  ASSERT_FALSE(modele.modifie());
  choisir(ouvert, Outil::selection);
  ouvert.toucher({250, 200});
  ASSERT_NE(modele.selection(), nullptr);

  // Taken before the slider moves. A change of width alters the object and makes it unsaved
  // without adding a history entry, whereas the colour change that follows can be undone.
  const int historique = modele.entreesHistorique();
  QSlider* curseur = ouvert.editeur()->barreOptions()->curseurEpaisseur();
  curseur->setValue(curseur->maximum());
  EXPECT_EQ(modele.selection()->epaisseur, 24);
  EXPECT_EQ(modele.entreesHistorique(), historique) << "pas de pas d'annulation";
  EXPECT_TRUE(ouvert.editeur()->boutonEnregistrer()->isVisible()) << "la largeur changée est à enregistrer";

  DisqueCouleur* vert = ouvert.editeur()->barreOptions()->disques()[3];
  QTest::mouseClick(vert, Qt::LeftButton);
  EXPECT_EQ(modele.selection()->couleur, 0xFF2F9E44u);
  EXPECT_TRUE(vert->isChecked());
  // Undoing right after the colour click must bring back the starting colour, which shows that the
  // click did record a step.
  touche(ouvert, Qt::Key_Z, Qt::ControlModifier);
  EXPECT_EQ(modele.annotations()[0]->couleur, ModeleEditeur::couleurDepart);
}

// The colour discs of the tools that draw no colour are disabled and say why.
TEST_F(Editeur, CouleursSansEffetDesactivees) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  const std::vector<DisqueCouleur*>& disques = ouvert.editeur()->barreOptions()->disques();
  for (const auto& [outil, active] : {std::pair{Outil::crayon, true}, std::pair{Outil::flou, false},
                                      std::pair{Outil::pixel, false}, std::pair{Outil::recadrage, false},
                                      std::pair{Outil::texte, true}}) {
    // Set through the model and not by a click, so the options bar has to follow the model
    // wherever the change comes from.
    modele.choisirOutil(outil);
    for (DisqueCouleur* disque : disques) {
      EXPECT_EQ(disque->isEnabled(), active) << annotations::libelle(outil).toStdString();
      // Both checks use the same flag: an enabled disc has no tooltip, and a disabled one must
      // have some text.
      EXPECT_EQ(disque->toolTip().isEmpty(), active) << annotations::libelle(outil).toStdString();
    }
  }
}

// The width slider: a click on its track moves by one pixel, an arrow key by a tenth; its value
// is shown, and with an object selected it is that object's.
TEST_F(Editeur, CurseurDEpaisseurParPasEtValeurAffichee) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  BarreOptions* barre = ouvert.editeur()->barreOptions();
  QSlider* curseur = barre->curseurEpaisseur();
  modele.choisirEpaisseur(4);
  struct Pas {
    QAbstractSlider::SliderAction action;
    double attendue;
    const char* texte;
  };
  // Starting from 4: two page steps give 5 then 6, a single step down 5.9, a page step down 4.9,
  // and the minimum is 1. The last page step stays at 1 instead of going below. Labels use a
  // decimal comma and drop a zero decimal.
  const Pas pas[] = {
      {QAbstractSlider::SliderPageStepAdd, 5, "5 px"},   {QAbstractSlider::SliderPageStepAdd, 6, "6 px"},
      {QAbstractSlider::SliderSingleStepSub, 5.9, "5,9 px"}, {QAbstractSlider::SliderPageStepSub, 4.9, "4,9 px"},
      {QAbstractSlider::SliderToMinimum, 1, "1 px"},      {QAbstractSlider::SliderPageStepSub, 1, "1 px"},
  };
  for (const Pas& p : pas) {
    curseur->triggerAction(p.action);
    EXPECT_NEAR(modele.epaisseur(), p.attendue, 1e-9) << p.texte;
    EXPECT_EQ(barre->valeurEpaisseur()->text(), QString::fromUtf8(p.texte));
  }
  EXPECT_EQ(_texteEpaisseur(2.54), QStringLiteral("2,5 px"));
  // 30 is above the slider's maximum of 24, so the label must not be limited to the slider's
  // range.
  EXPECT_EQ(_texteEpaisseur(30), QStringLiteral("30 px")) << "une largeur lue d'objets enregistrés";

  modele.choisirEpaisseur(4);
  ouvert.glisser({100, 100}, {400, 300});
  choisir(ouvert, Outil::selection);
  ASSERT_EQ(modele.selection(), nullptr);
  // With nothing selected, this changes the width for the next objects and leaves the arrow at 4.
  // The label then has to go from 9 to 4 when the arrow is selected, which a label tied to the
  // tool's width would not do.
  modele.choisirEpaisseur(9);
  ouvert.toucher({250, 200});
  ASSERT_NE(modele.selection(), nullptr);
  EXPECT_EQ(barre->valeurEpaisseur()->text(), QStringLiteral("4 px")) << "celle de l'objet choisi";
  // The slider works in hundredths of a pixel, so 4 px reads as 400.
  EXPECT_EQ(curseur->value(), 400);
}

TEST_F(Editeur, EnregistrerPuisRouvrirMontreLesMemesObjetsSurLImageBrute) {
  const QImage brute = test::imageEssai(1000, 600);
  QString objets;
  // Filled inside the block below and used after it, so that the first editor is destroyed before
  // the capture is opened again.
  Capture enregistree;
  {
    test::EditeurOuvert ouvert(capture_, moteur_.api());
    ModeleEditeur& modele = ouvert.editeur()->modele();
    for (Outil outil : {Outil::rectangle, Outil::flou, Outil::pixel, Outil::fleche, Outil::crayon}) {
      choisir(ouvert, outil);
      // Each object is placed by the number already drawn, 150 apart and 100 wide: the first spans
      // 50 to 150, the second 200 to 300, the fifth 650 to 750. They never overlap.
      ouvert.glisser({50.0 + modele.annotations().size() * 150, 100}, {150.0 + modele.annotations().size() * 150, 300});
    }
    modele.ajouterTexte({100, 400}, QStringLiteral("Note"));
    // Serialised before saving, as the reference for what the reopened editor must read back.
    objets = modele.serialiser();
    ASSERT_TRUE(attendre(ouvert.editeur()->_enregistrer()));
    enregistree = ouvert.editeur()->capture();
  }
  EXPECT_TRUE(enregistree.annote);
  test::EditeurOuvert rouvert(enregistree, moteur_.api());
  ASSERT_TRUE(rouvert.editeur()->charge());
  EXPECT_EQ(rouvert.editeur()->modele().serialiser(), objets);
  EXPECT_FALSE(rouvert.editeur()->modele().modifie());
  // The format is converted first because two QImages of different formats can compare unequal
  // with the same visible pixels. Opening the flattened picture instead would draw the objects
  // twice.
  EXPECT_EQ(rouvert.editeur()->image().convertToFormat(QImage::Format_RGB32), brute) << "l'image brute, pas l'aplatie";
  const QImage finale = QImage::fromData(attendre(moteur_.api().imageBytes(enregistree.id)));
  EXPECT_EQ(finale.size(), brute.size());
  EXPECT_NE(finale.convertToFormat(QImage::Format_RGB32), brute) << "l'image finale porte les objets";
}

TEST_F(Editeur, GarantirEnregistreeEnregistreEnSilenceSeulementSiBesoin) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  // With nothing modified the answer is already true, and the stored capture stays without
  // annotations.
  EXPECT_TRUE(attendre(ouvert.editeur()->_garantirEnregistree()));
  EXPECT_FALSE(attendre(moteur_.api().lister()).front().annote) << "rien à enregistrer: rien d'envoyé";
  ouvert.glisser({100, 100}, {300, 300});
  EXPECT_TRUE(attendre(ouvert.editeur()->_garantirEnregistree()));
  EXPECT_FALSE(ouvert.editeur()->modele().modifie());
  EXPECT_TRUE(attendre(moteur_.api().lister()).front().annote);
  // Unlike saving with Ctrl+S, which announces "Capture enregistrée.", this way of saving shows no
  // notification.
  EXPECT_EQ(ouvert.navigateur().notificationAffichee(), "") << "en silence";
  EXPECT_FALSE(ouvert.editeur()->boutonEnregistrer()->isVisible());
}

TEST_F(Editeur, QuitterSansModificationFermeAussitot) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.editeur()->_quitter();
  // The task that waits for the editor ends with true once it has closed. Having nothing modified,
  // the editor asks no question.
  EXPECT_EQ(attendre(ouvert.attente()), std::optional<bool>(true));
}

TEST_F(Editeur, LesTroisReponsesDeLaQuestion) {
  {
    test::EditeurOuvert ouvert(capture_, moteur_.api());
    // QPointer becomes null when the widget is destroyed, so it does not dangle if quitting
    // deletes the editor.
    QPointer<EcranEditeur> editeur = ouvert.editeur();
    ouvert.glisser({100, 100}, {300, 300});
    editeur->_quitter();
    QDialog* question = dialogueOuvert(editeur);
    ASSERT_NE(question, nullptr);
    EXPECT_EQ(question->windowTitle(), "Annotations non enregistrées");
    EXPECT_TRUE(test::textesVisibles(question).contains("Voulez-vous enregistrer avant de quitter l'éditeur ?"));
    repondre(question, QStringLiteral("Rester"));
    QCoreApplication::processEvents();
    // The first question must be gone before quitting again, or the next search for an open dialog
    // could find the old one.
    ASSERT_TRUE(attendreQue([&] { return editeur->findChildren<QDialog*>().isEmpty(); }));
    EXPECT_FALSE(ouvert.attente().terminee());

    editeur->_quitter();
    repondre(dialogueOuvert(editeur), QStringLiteral("Quitter sans enregistrer"));
    // The result is true here as well: it does not tell whether the annotations were saved, so
    // that is checked in the engine's list.
    EXPECT_EQ(attendre(ouvert.attente()), std::optional<bool>(true));
    EXPECT_FALSE(attendre(moteur_.api().lister()).front().annote) << "rien enregistré";
  }
  {
    // A second editor on the same capture. It starts empty because the first one left without
    // saving, so a single stored object is expected at the end.
    test::EditeurOuvert ouvert(capture_, moteur_.api());
    ouvert.glisser({100, 100}, {300, 300});
    ouvert.editeur()->_quitter();
    repondre(dialogueOuvert(ouvert.editeur()), QStringLiteral("Enregistrer"));
    EXPECT_EQ(attendre(ouvert.attente()), std::optional<bool>(true));
    const Capture apres = attendre(moteur_.api().lister()).front();
    EXPECT_TRUE(apres.annote);
    ASSERT_TRUE(apres.annotations);
    EXPECT_EQ(lireListe(Json::parse(apres.annotations->toStdString())).size(), 1u);
  }
}

// Quitting Quillax over unsaved annotations: the same question, whose first answer keeps
// the application; without a question allowed (a forced logout), they are saved.
TEST_F(Editeur, LaFinDeLApplicationDemandeOuEnregistre) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  EcranEditeur* editeur = ouvert.editeur();
  EXPECT_FALSE(editeur->travailNonEnregistre());
  EXPECT_TRUE(attendre(editeur->accepterFin(true))) << "rien à perdre, rien à demander";
  ouvert.glisser({100, 100}, {300, 300});
  EXPECT_TRUE(editeur->travailNonEnregistre());

  // Kept as a running task and not awaited yet: it cannot finish until the question is answered,
  // and waiting here would block before the click.
  Tache<bool> annulee = editeur->accepterFin(true);
  QDialog* question = dialogueOuvert(editeur);
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->windowTitle(), "Annotations non enregistrées");
  EXPECT_TRUE(test::textesVisibles(question).contains("Voulez-vous enregistrer avant de quitter Quillax ?"));
  repondre(question, QStringLiteral("Annuler"));
  EXPECT_FALSE(attendre(annulee));
  EXPECT_TRUE(editeur->travailNonEnregistre());

  // Passing false forbids the question. The annotations are saved and the end is accepted, where
  // passing true over the same unsaved work opened a dialog.
  EXPECT_TRUE(attendre(editeur->accepterFin(false)));
  EXPECT_TRUE(editeur->findChildren<QDialog*>().isEmpty()) << "aucune question";
  EXPECT_FALSE(editeur->travailNonEnregistre());
  EXPECT_TRUE(attendre(moteur_.api().lister()).front().annote) << "enregistrée sans question";
}

TEST_F(Editeur, UnEnregistrementRefuseGardeLUtilisateurSurLEcran) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.glisser({100, 100}, {300, 300});
  ::kill(moteur_.moteur().pid(), SIGKILL);
  // Waits until the engine has really ended, so that the save requested below meets a dead engine
  // and not one still shutting down.
  moteur_.moteur().attendre_fin(std::chrono::seconds(5));
  ouvert.editeur()->_quitter();
  repondre(dialogueOuvert(ouvert.editeur()), QStringLiteral("Enregistrer"));
  // The failure shows up as a notification. After it the editor must still be the current page,
  // with its changes kept and no action running, so the user can try again.
  ASSERT_TRUE(attendreQue([&] { return !ouvert.navigateur().notificationAffichee().isEmpty(); }));
  EXPECT_FALSE(ouvert.attente().terminee()) << "toujours dans l'éditeur";
  EXPECT_EQ(ouvert.navigateur().pageCourante(), ouvert.editeur());
  EXPECT_TRUE(ouvert.editeur()->modele().modifie());
  EXPECT_FALSE(ouvert.editeur()->occupe());
}

TEST_F(Editeur, UneModificationPendantLEnregistrementResteAEnregistrer) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  ouvert.glisser({100, 100}, {300, 300});
  // Started but not awaited, so that the second arrow can be drawn while the save is still
  // running.
  Tache<bool> enregistrement = ouvert.editeur()->_enregistrer();
  ASSERT_TRUE(ouvert.editeur()->occupe());
  ouvert.glisser({400, 100}, {500, 300});
  // Guards the test itself: if the save had already ended, the checks below would say nothing
  // about a change made during it.
  ASSERT_FALSE(enregistrement.terminee()) << "le dessin devait arriver pendant l'enregistrement";
  EXPECT_TRUE(attendre(enregistrement));
  EXPECT_TRUE(modele.modifie());
  EXPECT_TRUE(ouvert.editeur()->boutonEnregistrer()->isVisible());
  const Capture apres = attendre(moteur_.api().lister()).front();
  // What was sent is the state at the start of the save, one arrow. The second arrow exists in the
  // model alone, which is why it must remain marked as modified.
  EXPECT_EQ(lireListe(Json::parse(apres.annotations->toStdString())).size(), 1u) << "l'état d'avant le dessin";
  Tache<bool> second = ouvert.editeur()->_enregistrer();
  // Requested while the previous save is running: it is turned down with false, and the save
  // already started still completes.
  Tache<bool> refuse = ouvert.editeur()->_enregistrer();
  EXPECT_FALSE(attendre(refuse)) << "une seule action à la fois";
  EXPECT_TRUE(attendre(second));
  EXPECT_FALSE(modele.modifie());
}

TEST_F(Editeur, FermeAvantLArriveeDeLImage) {
  QWidget* racine = new QWidget;
  Navigateur navigateur(racine);
  navigateur.show();
  // Repeated five times so that several downloads can be pending at once after their screens have
  // been destroyed.
  for (int i = 0; i < 5; ++i) {
    QPointer<EcranEditeur> editeur = new EcranEditeur(capture_, moteur_.api());
    Tache<void> attente = navigateur.empiler(editeur);
    navigateur.fermer(editeur, true);
    // Deferred deletions normally wait for the event loop. Forcing them here destroys the screen
    // at once, before its picture can arrive, and the null QPointer proves it.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(editeur.isNull());
  }
  // The downloads end after their screens are gone; the canvas they would have read is too.
  ASSERT_TRUE(QTest::qWaitFor([&] { return moteur_.api().echangesEnCours() == 0; }, 10000));
  // Back to a depth of 1, the root page alone: none of the closed editors is left on the stack.
  EXPECT_EQ(navigateur.profondeur(), 1);
}

TEST_F(Editeur, Chargement) {
  // An unknown type is skipped and the rest is kept, and an empty text means no objects. By
  // contrast, text that is not JSON, a value that is not an array, or a member of the wrong type
  // such as 3.0 for n makes the whole load fail.
  const struct {
    const char* cas;
    const char* annotations;
    int objets;  // -1: the load fails
  } cas[] = {
      {"genre inconnu sauté", R"([{"type":"hexagone"},{"type":"rectangle","x":1,"y":2,"l":30,"h":40}])", 1},
      {"texte vide", "", 0},
      {"pas du JSON", "pas du json", -1},
      {"pas un tableau", R"({"type":"rectangle"})", -1},
      {"membre d'un mauvais genre", R"([{"type":"numero","n":3.0}])", -1},
  };
  for (const auto& c : cas) {
    Capture capture = capture_;
    capture.annotations = QString::fromUtf8(c.annotations);
    test::EditeurOuvert ouvert(capture, moteur_.api());
    if (c.objets < 0) {
      ASSERT_TRUE(ouvert.editeur()->erreur()) << c.cas;
      EXPECT_FALSE(ouvert.editeur()->charge()) << c.cas;
      // A failed load must be visible to the user: the message is shown on the screen and the
      // canvas is hidden, so nothing can be drawn over a capture that was not read.
      EXPECT_TRUE(test::textesVisibles(ouvert.editeur()).contains(*ouvert.editeur()->erreur())) << c.cas;
      EXPECT_FALSE(ouvert.canvas()->isVisibleTo(ouvert.editeur())) << c.cas;
    } else {
      EXPECT_FALSE(ouvert.editeur()->erreur()) << c.cas;
      EXPECT_EQ(int(ouvert.editeur()->modele().annotations().size()), c.objets) << c.cas;
    }
  }
  Capture absente = capture_;
  // An id the engine does not know, so that the request for the picture itself fails. The status
  // code then appears in the error message.
  absente.id = 987654;
  test::EditeurOuvert ouvert(absente, moteur_.api());
  EXPECT_EQ(ouvert.editeur()->erreur(), std::optional<QString>("Image indisponible (404)."));
}

}  // namespace
}  // namespace quillax
