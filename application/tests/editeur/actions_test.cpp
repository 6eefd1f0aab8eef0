// The editor's engine actions over a real engine: copy, export, crop, delete, pin, text
// recognition, and analysis and upload against loopback stand-ins for the model server and
// the upload service.
#include <gtest/gtest.h>

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextEdit>
#include <csignal>
#include <functional>

#include "composants/bouton_icone.hpp"
#include "ecrans/contexte.hpp"
#include "ecrans/editeur/barre_options.hpp"
#include "ecrans/editeur/dialogue_analyse.hpp"
#include "ecrans/editeur/feuille_ocr.hpp"
#include "moteur_editeur.hpp"
#include "support/serveur_test.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

using namespace annotations;
using test::attendre;
using test::attendreQue;
using test::dialogueOuvert;

// Opens the editor on a capture, triggers its menu entries, buttons and shortcuts as a user would,
// then checks the message shown, the files, the clipboard and what the engine has stored. Actions
// finish after the click returns, so tests wait for a visible result; where nothing should happen,
// they wait for the dialog to be gone or look at the editor's busy guard. A notification already
// on screen would satisfy the next wait, so tests that read several clear it in between. Menu
// entries are found by their exact text, and a missing one gives a null pointer.
QAction* action(QMenu* menu, const QString& texte) {
  for (QAction* a : menu->actions())
    if (a->text() == texte) return a;
  return nullptr;
}

// The bytes a file starts with, to tell its format.
QByteArray debut(const QString& chemin) {
  QFile fichier(chemin);
  // A file that cannot be opened gives an empty array, which starts with no signature, so the
  // caller's check fails.
  if (!fichier.open(QIODevice::ReadOnly)) return {};
  return fichier.read(12);
}

// The editor's actions against the real engine.
class ActionsAuMoteur : public testing::Test {
 protected:
  // When the label is missing, ASSERT marks the test as failed and leaves this helper, but the
  // calling test carries on.
  static void declencher(QMenu* menu, const QString& texte) {
    QAction* a = action(menu, texte);
    ASSERT_NE(a, nullptr) << texte.toStdString();
    a->trigger();
  }
  void exporter(test::EditeurOuvert& ouvert, const QString& texte) {
    declencher(ouvert.editeur()->boutonExporter()->menu(), texte);
  }
  void autre(test::EditeurOuvert& ouvert, const QString& texte) {
    declencher(ouvert.editeur()->boutonAutresActions()->menu(), texte);
  }
  // The next message shown, once the running action is over.
  QString message(test::EditeurOuvert& ouvert) {
    // Both conditions matter: a message can appear while the action still holds the guard, and a
    // message left from an earlier action meets the first one at once. The result of the wait is
    // ignored, so after a timeout the caller compares whatever is displayed, possibly nothing.
    attendreQue([&] { return !ouvert.navigateur().notificationAffichee().isEmpty() && !ouvert.editeur()->occupe(); });
    return ouvert.navigateur().notificationAffichee();
  }
  // Reads the whole set, changes the given keys and writes everything back, so the other settings
  // keep their values.
  void regler(std::initializer_list<std::pair<const char*, QString>> valeurs) {
    Reglages reglages = attendre(moteur_.api().lireReglages());
    for (const auto& [cle, valeur] : valeurs) reglages[QString::fromLatin1(cle)] = valeur;
    attendre(moteur_.api().ecrireReglages(reglages));
  }
  // Asks the engine and not the editor, so it tells a real save from a change on screen. It looks
  // at the first capture listed, which suits tests where the fixture's capture is the only one;
  // the list must not be empty.
  bool annoteeAuMoteur() { return attendre(moteur_.api().lister()).front().annote; }

  test::MoteurEditeur moteur_;
  // Declared after moteur_ because importing needs a running engine. The same 1000 x 600 picture
  // can be generated again when a test compares pixels.
  Capture capture_ = moteur_.importer(test::imageEssai(1000, 600));
};

TEST_F(ActionsAuMoteur, AnnulerApresEnregistrementRemarqueLaCaptureModifiee) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.glisser({100, 100}, {300, 300});
  QTest::mouseClick(ouvert.editeur()->boutonEnregistrer(), Qt::LeftButton);
  EXPECT_EQ(message(ouvert), "Capture enregistrée.");
  ASSERT_FALSE(ouvert.editeur()->modele().modifie());
  EXPECT_FALSE(ouvert.editeur()->boutonEnregistrer()->isVisible());
  QTest::keyClick(ouvert.canvas(), Qt::Key_Z, Qt::ControlModifier);
  EXPECT_TRUE(ouvert.editeur()->modele().annotations().empty());
  // The annotations are empty, as when the editor opened, yet the model counts as modified: the
  // reference is the last save, which holds the shape.
  EXPECT_TRUE(ouvert.editeur()->modele().modifie());
  EXPECT_TRUE(ouvert.editeur()->boutonEnregistrer()->isVisible());
}

TEST_F(ActionsAuMoteur, CtrlCCopieSeulementSansSelection) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ModeleEditeur& modele = ouvert.editeur()->modele();
  ouvert.glisser({100, 100}, {300, 300});
  modele.choisirOutil(Outil::selection);
  // The drag left a shape between (100, 100) and (300, 300), so with the selection tool a tap at
  // (200, 200) lands on it.
  ouvert.toucher({200, 200});
  ASSERT_NE(modele.selection(), nullptr);
  // The shortcut acts within the key press (below, the save has begun when it returns).
  QTest::keyClick(ouvert.canvas(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_FALSE(ouvert.editeur()->occupe());
  EXPECT_EQ(ouvert.navigateur().notificationAffichee(), "");
  EXPECT_FALSE(annoteeAuMoteur()) << "rien n'est parti: la sélection garde Ctrl+C";

  // Escape drops the selection but keeps the shape, so there is still unsaved work for the copy to
  // store first.
  QTest::keyClick(ouvert.canvas(), Qt::Key_Escape);
  ASSERT_EQ(modele.selection(), nullptr);
  QTest::keyClick(ouvert.canvas(), Qt::Key_C, Qt::ControlModifier);
  EXPECT_TRUE(ouvert.editeur()->occupe()) << "l'enregistrement silencieux a commencé";
  const QString montre = message(ouvert);
  EXPECT_TRUE(annoteeAuMoteur()) << "enregistrée avant la copie";
  EXPECT_FALSE(modele.modifie());
  // Without a desktop session the engine's clipboard tool fails; either way the copy was asked
  // after the silent save, whose own message is never shown.
  EXPECT_NE(montre, "Capture enregistrée.");
  EXPECT_FALSE(montre.isEmpty());
}

TEST_F(ActionsAuMoteur, UnSecondAppuiPendantUnEnregistrementNeFaitRien) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.glisser({100, 100}, {300, 300});
  // The call returns with the save under way and the guard taken, so the click below reaches an
  // editor that is already busy.
  Tache<bool> enregistrement = ouvert.editeur()->_enregistrer();
  ASSERT_TRUE(ouvert.editeur()->occupe());
  QTest::mouseClick(ouvert.editeur()->boutonCopier(), Qt::LeftButton);
  EXPECT_TRUE(attendre(enregistrement));
  // A copy let through would hold the editor from the save's end on.
  EXPECT_FALSE(ouvert.editeur()->occupe());
  EXPECT_EQ(ouvert.navigateur().notificationAffichee(), "Capture enregistrée.") << "la copie est refusée sans bruit";
}

TEST_F(ActionsAuMoteur, ExporteDansChaqueFormat) {
  // The first row counts on PNG being the default format of a fresh engine. The content is checked
  // and not the extension, so a file with the right name but the wrong encoding fails.
  const struct {
    const char* article;
    QByteArray signature;
  } cas[] = {
      {"Exporter (format par défaut)", QByteArray("\x89PNG", 4)},
      {"Exporter en PNG", QByteArray("\x89PNG", 4)},
      {"Exporter en JPG", QByteArray("\xFF\xD8\xFF", 3)},
      {"Exporter en WebP", QByteArray("RIFF", 4)},
  };
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.glisser({100, 100}, {300, 300});
  for (const auto& c : cas) {
    // Without this, the previous row's message would end the wait at once and its file would be
    // checked a second time.
    ouvert.navigateur().effacerNotifications();
    exporter(ouvert, QString::fromUtf8(c.article));
    const QString montre = message(ouvert);
    ASSERT_TRUE(montre.startsWith("Exportée: ")) << c.article << ": " << montre.toStdString();
    // "Exportée: " is 10 characters long, so mid(10) leaves the path; the assertion above has made
    // sure that the prefix is there.
    EXPECT_TRUE(debut(montre.mid(10)).startsWith(c.signature)) << c.article << ": " << montre.toStdString();
  }
  EXPECT_TRUE(annoteeAuMoteur()) << "enregistrée en silence avant l'export";
}

TEST_F(ActionsAuMoteur, ExporteALEmplacementChoisi) {
  // The default format decides both the dialog's filter and the extension of the suggested name,
  // whose stem ends with the first 8 characters of the uuid.
  regler({{"format_defaut", QStringLiteral("webp")}});
  QTemporaryDir dossier;
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  exporter(ouvert, QStringLiteral("Choisir l'emplacement…"));
  auto* dialogue = dialogueOuvert<QFileDialog>(ouvert.editeur());
  ASSERT_NE(dialogue, nullptr);
  EXPECT_EQ(dialogue->nameFilters(), QStringList{"WEBP (*.webp)"});
  const QString propose = QStringLiteral("quillax_%1.webp").arg(capture_.uuid.left(8));
  ASSERT_FALSE(dialogue->selectedFiles().isEmpty());
  EXPECT_EQ(QFileInfo(dialogue->selectedFiles().front()).fileName(), propose);
  // The guarded pointer turns null when the dialog is deleted, which gives the test something to
  // wait for; a raw pointer would just dangle.
  QPointer<QFileDialog> parti(dialogue);
  dialogue->reject();
  // The dialog goes once its answer has been taken; an export would have begun by then.
  ASSERT_TRUE(attendreQue([&] { return parti.isNull(); }));
  EXPECT_FALSE(ouvert.editeur()->occupe());
  EXPECT_EQ(ouvert.navigateur().notificationAffichee(), "") << "annulé: rien";

  exporter(ouvert, QStringLiteral("Choisir l'emplacement…"));
  dialogue = dialogueOuvert<QFileDialog>(ouvert.editeur());
  ASSERT_NE(dialogue, nullptr);
  const QString chemin = dossier.filePath(QStringLiteral("choisi.webp"));
  // fileNameEdit is the name Qt gives to this field in its own file dialog, so the test needs that
  // dialog and not the platform's native one. The absolute path typed there does not depend on the
  // folder displayed.
  auto* nom = dialogue->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
  ASSERT_NE(nom, nullptr);
  nom->setText(chemin);
  QTest::keyClick(nom, Qt::Key_Return);
  EXPECT_EQ(message(ouvert), QStringLiteral("Exportée: ") + chemin);
  EXPECT_TRUE(debut(chemin).startsWith("RIFF"));
}

// The place is chosen from the export folder, or from the pictures folder of the user's
// directories while none is set.
TEST_F(ActionsAuMoteur, EmplacementChoisiDepuisLeDossierDExport) {
  const QDir maison = QDir::home();
  ASSERT_TRUE(maison.mkpath(QStringLiteral("Mes images")) && maison.mkpath(QStringLiteral("Exports")) &&
              maison.mkpath(QStringLiteral(".config")));
  QFile repertoires(maison.filePath(QStringLiteral(".config/user-dirs.dirs")));
  ASSERT_TRUE(repertoires.open(QIODevice::WriteOnly));
  // The value has a space and starts with $HOME, so it must be read up to the closing quote and
  // expanded to give the expected folder.
  repertoires.write("XDG_PICTURES_DIR=\"$HOME/Mes images\"\n");
  repertoires.close();
  // Points the lookup at the file just written, whatever the environment held before.
  test::VariableTemporaire configuration("XDG_CONFIG_HOME", maison.filePath(QStringLiteral(".config")).toStdString());
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  const struct {
    QString reglage;
    QString ouvert;
  } cas[] = {{QString(), maison.filePath(QStringLiteral("Mes images"))},
             {maison.filePath(QStringLiteral("Exports")), maison.filePath(QStringLiteral("Exports"))}};
  // One editor serves both rows while the setting changes between them, so the folder has to be
  // read again at each opening and not kept from the first.
  for (const auto& c : cas) {
    SCOPED_TRACE(c.ouvert.toStdString());
    regler({{"dossier_export", c.reglage}});
    exporter(ouvert, QStringLiteral("Choisir l'emplacement…"));
    auto* dialogue = dialogueOuvert<QFileDialog>(ouvert.editeur());
    ASSERT_NE(dialogue, nullptr);
    EXPECT_EQ(dialogue->directory().absolutePath().toStdString(), c.ouvert.toStdString());
    dialogue->reject();
    // The rejected dialog must be gone before the next row, or the search for an open dialog could
    // return the old one.
    ASSERT_TRUE(attendreQue([&] { return ouvert.editeur()->findChildren<QFileDialog*>().isEmpty(); }));
  }
}

TEST_F(ActionsAuMoteur, UnEchecDeLectureDesReglagesEstMontre) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ::kill(moteur_.moteur().pid(), SIGKILL);
  // Waits until the process has really ended, so the request for the settings finds no engine to
  // answer it.
  moteur_.moteur().attendre_fin(std::chrono::seconds(5));
  exporter(ouvert, QStringLiteral("Choisir l'emplacement…"));
  EXPECT_FALSE(message(ouvert).isEmpty());
  // The failure is reported in place of the dialog, and the guard is released so that the editor
  // can be used again.
  EXPECT_TRUE(ouvert.editeur()->findChildren<QFileDialog*>().isEmpty());
  EXPECT_FALSE(ouvert.editeur()->occupe());
}

TEST_F(ActionsAuMoteur, RecadrerRemplaceLEditeurEtLOuvreurAttendToujours) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  // Cropping destroys this editor, so it is followed through a guarded pointer. modele below
  // refers to its model and must not be used once the pointer is null.
  QPointer<EcranEditeur> premier = ouvert.editeur();
  ModeleEditeur& modele = premier->modele();
  modele.choisirOutil(Outil::recadrage);
  modele.debutGlisser({10.5, 20.4}, 1);
  // The second argument is the movement: 110.5 - 10.5 = 100 and 70.6 - 20.4 = 50.2. The origin
  // rounds to (11, 20) and the size to 100 x 50. Rounding the far edge instead, 70.6 to 71, would
  // give a height of 71 - 20 = 51.
  modele.majGlisser({110.5, 70.6}, {100, 50.2});
  modele.finGlisser();
  ASSERT_TRUE(modele.recadrage());
  QPushButton* recadrer = test::bouton<QPushButton>(premier->barreOptions(), QStringLiteral("Recadrer"));
  ASSERT_NE(recadrer, nullptr);
  QTest::mouseClick(recadrer, Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return premier.isNull(); }));
  // The new editor is taken from the navigator, since cropping has put it in the place of the
  // first as the current page. It shows a new capture with its own id.
  auto* second = qobject_cast<EcranEditeur*>(ouvert.navigateur().pageCourante());
  ASSERT_NE(second, nullptr);
  EXPECT_EQ(second->capture().largeur, 100);
  EXPECT_EQ(second->capture().hauteur, 50);
  EXPECT_NE(second->capture().id, capture_.id);
  ASSERT_TRUE(attendreQue([&] { return second->charge(); }));
  // The right size would not reveal a crop taken from the wrong place, so the first pixel is
  // compared with the source.
  EXPECT_EQ(second->image().pixel(0, 0), test::imageEssai(1000, 600).pixel(11, 20)) << "x 11, y 20";
  // Replacing the editor must not count as closing it: the opener's task ends when the second
  // editor is closed, and receives that editor's answer.
  EXPECT_FALSE(ouvert.attente().terminee());
  ouvert.navigateur().fermer(second, true);
  EXPECT_EQ(attendre(ouvert.attente()), std::optional<bool>(true));
}

TEST_F(ActionsAuMoteur, SupprimerDemandePuisFerme) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  autre(ouvert, QStringLiteral("Supprimer la capture"));
  QDialog* question = dialogueOuvert(ouvert.editeur());
  ASSERT_NE(question, nullptr);
  EXPECT_EQ(question->windowTitle(), "Supprimer cette capture ?");
  EXPECT_TRUE(test::textesVisibles(question).contains("Le fichier et ses annotations seront effacés."));
  QPointer<QDialog> partie(question);
  QTest::mouseClick(test::bouton<QPushButton>(question, QStringLiteral("Annuler")), Qt::LeftButton);
  // The question goes once its answer has been taken; a deletion would have begun by then.
  ASSERT_TRUE(attendreQue([&] { return partie.isNull(); }));
  EXPECT_FALSE(ouvert.editeur()->occupe());
  EXPECT_FALSE(ouvert.attente().terminee());
  EXPECT_EQ(attendre(moteur_.api().lister()).size(), 1u);

  autre(ouvert, QStringLiteral("Supprimer la capture"));
  question = dialogueOuvert(ouvert.editeur());
  ASSERT_NE(question, nullptr);
  QPushButton* supprimer = test::bouton<QPushButton>(question, QStringLiteral("Supprimer"));
  ASSERT_NE(supprimer, nullptr);
  // A widget takes its style when it is polished; forcing that step makes sure the palette read
  // next is the final one.
  supprimer->ensurePolished();
  EXPECT_EQ(supprimer->palette().color(QPalette::Button), QColor(0xC0, 0x2E, 0x1D));
  QTest::mouseClick(supprimer, Qt::LeftButton);
  // A confirmed deletion closes the editor by itself and hands true to the opener. The engine's
  // list is read after that, when the capture is already gone.
  EXPECT_EQ(attendre(ouvert.attente()), std::optional<bool>(true));
  EXPECT_TRUE(attendre(moteur_.api().lister()).empty());
}

TEST_F(ActionsAuMoteur, EpinglerBasculeLIconeSansEnregistrer) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  // The unsaved shape lets the checks below tell pinning from saving: the pin changes while the
  // shape stays unsaved in the editor.
  ouvert.glisser({100, 100}, {300, 300});
  QLabel* icone = ouvert.editeur()->iconeEpingle();
  EXPECT_FALSE(icone->isVisible());
  autre(ouvert, QStringLiteral("Épingler"));
  EXPECT_EQ(message(ouvert), "Capture épinglée.");
  EXPECT_TRUE(ouvert.editeur()->capture().epingle);
  EXPECT_TRUE(icone->isVisible());
  // The menu now offers the opposite action, so unpinning has to look for another label.
  EXPECT_NE(action(ouvert.editeur()->boutonAutresActions()->menu(), QStringLiteral("Désépingler")), nullptr);
  EXPECT_TRUE(ouvert.editeur()->modele().modifie());
  EXPECT_TRUE(ouvert.editeur()->boutonEnregistrer()->isVisible());
  EXPECT_FALSE(annoteeAuMoteur()) << "épingler n'enregistre pas";

  // The pinning message would otherwise be taken for the answer to the unpinning.
  ouvert.navigateur().effacerNotifications();
  autre(ouvert, QStringLiteral("Désépingler"));
  EXPECT_EQ(message(ouvert), "Capture désépinglée.");
  EXPECT_FALSE(icone->isVisible());
  EXPECT_FALSE(attendre(moteur_.api().lister()).front().epingle);
}

TEST_F(ActionsAuMoteur, OcrMontreLeTexteEtLeCopie) {
  // Large black letters on a white ground give the recognition an easy picture, since the test is
  // about the sheet and not about the quality of the reading.
  QImage image(900, 240, QImage::Format_RGB32);
  image.fill(Qt::white);
  {
    // The inner block destroys the painter before the image is imported; a painter must not remain
    // active on an image used elsewhere.
    QPainter peintre(&image);
    QFont police(QStringLiteral("DejaVu Sans"));
    police.setPixelSize(64);
    peintre.setFont(police);
    peintre.setPen(Qt::black);
    peintre.drawText(QRect(30, 40, 860, 160), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("Bonjour Quillax"));
  }
  const Capture texte = moteur_.importer(image);
  test::EditeurOuvert ouvert(texte, moteur_.api());
  autre(ouvert, QStringLiteral("Extraire le texte (OCR)"));
  FeuilleOcr* feuille = nullptr;
  // The sheet is created when the engine's answer arrives, so its presence is the thing to wait
  // for; the condition also stores the pointer it finds.
  ASSERT_TRUE(attendreQue([&] { return (feuille = ouvert.editeur()->findChild<FeuilleOcr*>()) != nullptr; }));
  EXPECT_TRUE(test::textesVisibles(feuille).contains("Texte extrait (OCR)"));
  // Kept aside because the clipboard must match exactly what was displayed, reading errors
  // included. Just the first word is required, so a misread second word does not fail the test.
  const QString lu = feuille->contenu()->toPlainText();
  EXPECT_TRUE(lu.contains("Bonjour")) << lu.toStdString();
  // The sheet takes 55 % of the editor's height less 20: an editor 620 pixels high would give 600
  // x 0.55 = 330, with 2 pixels of tolerance for rounding.
  EXPECT_NEAR(feuille->hauteurFeuille(), (ouvert.editeur()->height() - 20) * 0.55, 2);
  ASSERT_NE(feuille->boutonCopier(), nullptr);
  QTest::mouseClick(feuille->boutonCopier(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), lu);
  EXPECT_EQ(message(ouvert), "Texte copié.");
  EXPECT_FALSE(feuille->isVisible());
}

TEST_F(ActionsAuMoteur, FeuilleOcrSansTexte) {
  QWidget parent;
  parent.resize(800, 600);
  const struct {
    const char* message;
    const char* montre;
  } cas[] = {
      {"Tesseract n'est pas installé.", "Tesseract n'est pas installé."},
      {"", "Aucun texte détecté dans cette capture."},
  };
  for (const auto& c : cas) {
    // Built straight from a result, without asking the engine. When there is no text the message
    // takes its place, or a fixed sentence when the message is empty too. In both cases the copy
    // button does not exist at all, so callers must expect a null pointer.
    auto* feuille = new FeuilleOcr(&parent, {.disponible = true, .texte = {}, .message = QString::fromUtf8(c.message), .avertissement = {}});
    EXPECT_EQ(feuille->contenu()->toPlainText(), QString::fromUtf8(c.montre));
    EXPECT_EQ(feuille->boutonCopier(), nullptr);
    EXPECT_EQ(feuille->avertissement(), nullptr);
    EXPECT_EQ(test::bouton<QPushButton>(feuille, QStringLiteral("Copier le texte")), nullptr);
    // Deleting the sheet also removes it from its parent, which therefore does not delete it a
    // second time, and the next row starts with an empty parent.
    delete feuille;
  }
}

// A language of the setting that is not installed: the sentence stands under the text, muted.
TEST_F(ActionsAuMoteur, FeuilleOcrAvertissementSousLeTexte) {
  QWidget parent;
  parent.resize(940, 620);
  // The parent is shown because the checks below read visibility and laid-out sizes, which mean
  // little in a hidden window.
  parent.show();
  const QString phrase = QStringLiteral("La langue « deu » n'est pas installée: le texte a été lu avec la langue par défaut.");
  auto* feuille = new FeuilleOcr(&parent, ResultatOcr::fromJson({{"disponible", true},
                                                                 {"texte", "Bonjour Quillax"},
                                                                 {"message", ""},
                                                                 {"avertissement", phrase.toStdString()}}));
  EXPECT_EQ(feuille->contenu()->toPlainText(), "Bonjour Quillax");
  QLabel* avertissement = feuille->avertissement();
  ASSERT_NE(avertissement, nullptr);
  EXPECT_EQ(avertissement->text(), phrase);
  EXPECT_TRUE(avertissement->isVisible());
  EXPECT_EQ(avertissement->foregroundRole(), QPalette::PlaceholderText);
  // Both rectangles are converted to the sheet's coordinates, because positions relative to
  // different parents cannot be compared.
  const QRect texte(feuille->contenu()->mapTo(feuille, QPoint(0, 0)), feuille->contenu()->size());
  const QRect sous(avertissement->mapTo(feuille, QPoint(0, 0)), avertissement->size());
  EXPECT_GE(sous.top(), texte.bottom());
  // heightForWidth gives the height the wrapped sentence needs at its present width; a shorter
  // label would cut off its last lines.
  EXPECT_GE(avertissement->height(), avertissement->heightForWidth(avertissement->width()));
  EXPECT_NE(feuille->boutonCopier(), nullptr);
  delete feuille;
}

TEST_F(ActionsAuMoteur, AnalyseAvecLeServeurDeModeleLocal) {
  test::ServeurTest ollama;
  // The reply repeats the prompt it received, so the text found in the dialog proves that the
  // question reached the model server unchanged.
  ollama.definir("POST", "/api/generate", [](const httplib::Request& requete, httplib::Response& reponse) {
    const Json corps = Json::parse(requete.body);
    reponse.set_content(Json{{"response", "Vu: " + corps["prompt"].get<std::string>()}}.dump(), "application/json");
  });
  // The address goes through the engine's settings because the engine, and not the editor, calls
  // the model server.
  regler({{"ollama_url", ollama.adresse()}});
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.glisser({100, 100}, {300, 300});
  autre(ouvert, QStringLiteral("Analyser avec l'IA locale"));
  auto* dialogue = dialogueOuvert<_DialogueAnalyse>(ouvert.editeur());
  ASSERT_NE(dialogue, nullptr);
  // The silent save is over by the time the dialog opens, so the flag can be read without another
  // wait.
  EXPECT_TRUE(annoteeAuMoteur()) << "enregistrée avant l'analyse";
  EXPECT_EQ(dialogue->windowTitle(), "Analyse par IA locale (Ollama)");
  EXPECT_FALSE(dialogue->boutonCopier()->isVisible());

  QTest::keyClicks(dialogue->champ(), QStringLiteral("De quelle couleur ?"));
  QTest::mouseClick(dialogue->boutonAnalyser(), Qt::LeftButton);
  // The running state is set within the click itself, and the disabled button keeps a second click
  // from starting another analysis.
  EXPECT_TRUE(dialogue->analyseEnCours());
  EXPECT_FALSE(dialogue->boutonAnalyser()->isEnabled());
  ASSERT_TRUE(attendreQue([&] { return !dialogue->analyseEnCours(); }));
  EXPECT_EQ(dialogue->reponse(), std::optional<QString>("Vu: De quelle couleur ?"));
  auto* texte = dialogue->findChild<QTextEdit*>();
  ASSERT_NE(texte, nullptr);
  EXPECT_TRUE(texte->isVisible());
  EXPECT_EQ(texte->toPlainText(), "Vu: De quelle couleur ?");
  EXPECT_TRUE(dialogue->boutonCopier()->isVisible());
  QTest::mouseClick(dialogue->boutonCopier(), Qt::LeftButton);
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "Vu: De quelle couleur ?");
  EXPECT_FALSE(ouvert.editeur()->occupe()) << "l'analyse ne prend pas la garde de l'éditeur";

  // An empty question is still sent, started here with Return and not the button. It is the second
  // request, index 1, and its prompt must have been filled in on the way.
  dialogue->champ()->clear();
  QTest::keyClick(dialogue->champ(), Qt::Key_Return);
  ASSERT_TRUE(attendreQue([&] { return !dialogue->analyseEnCours(); }));
  ASSERT_EQ(ollama.requetes().size(), 2u);
  EXPECT_NE(Json::parse(ollama.requetes()[1].corps)["prompt"], "") << "question vide: description générale";

  // The model server's failures are errors, never answers to copy.
  QLabel* bloc = dialogue->blocErreur();
  // The same route now fails while an answer is still displayed: the old answer, its text and its
  // copy button must all give way to the error.
  ollama.repondre("POST", "/api/generate", 404, R"({"error":"model 'llava' not found"})");
  QTest::mouseClick(dialogue->boutonAnalyser(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !dialogue->analyseEnCours(); }));
  EXPECT_EQ(dialogue->reponse(), std::nullopt);
  // Just the first line is compared; the line after it carries general advice, whose wording is
  // checked in ErreurAnalyse below.
  EXPECT_EQ(dialogue->erreur().value_or(QString()).section('\n', 0, 0), "Modèle « llava » absent. Lancez: ollama pull llava");
  EXPECT_TRUE(bloc->isVisible());
  EXPECT_EQ(bloc->text(), dialogue->erreur().value_or(QString()));
  EXPECT_FALSE(texte->isVisible());
  EXPECT_FALSE(dialogue->boutonCopier()->isVisible());

  // Once the server is stopped the connection itself fails, a different case from the 404 above,
  // with its own sentence.
  ollama.arreter();
  QTest::mouseClick(dialogue->boutonAnalyser(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !dialogue->analyseEnCours(); }));
  EXPECT_EQ(dialogue->reponse(), std::nullopt);
  EXPECT_TRUE(dialogue->erreur().value_or(QString()).startsWith("Ollama injoignable sur "))
      << dialogue->erreur().value_or(QString()).toStdString();
  EXPECT_TRUE(bloc->isVisible());
  EXPECT_FALSE(dialogue->boutonCopier()->isVisible());
  QTest::mouseClick(test::bouton<QPushButton>(dialogue, QStringLiteral("Fermer")), Qt::LeftButton);
  EXPECT_TRUE(attendreQue([&] { return ouvert.editeur()->findChildren<_DialogueAnalyse*>().isEmpty(); }));
}

// The engine's result read as an answer or as an error that says what to do.
TEST(ErreurAnalyse, ReponseOuPhraseDErreur) {
  // Follows the message when the server was reached but gave no answer. The message of an
  // unreachable server stands alone, and an empty reply has a sentence of its own. An object
  // without members reads as an empty reply, not as an unreachable server.
  const QString conseil = QStringLiteral(
      "Vérifiez Ollama et le modèle multimodal choisi dans les réglages (IA locale), puis relancez l'analyse.");
  const struct {
    const char* cas;
    Json resultat;
    std::optional<QString> attendu;
  } cas[] = {
      {"réponse", {{"disponible", true}, {"reponse", "Un chat."}, {"message", ""}}, std::nullopt},
      {"injoignable",
       {{"disponible", false}, {"reponse", ""}, {"message", "Ollama injoignable sur http://h. Installez-le."}},
       QStringLiteral("Ollama injoignable sur http://h. Installez-le.")},
      {"modèle absent",
       {{"disponible", true}, {"reponse", ""}, {"message", "Modèle « llava » absent. Lancez: ollama pull llava"}},
       QStringLiteral("Modèle « llava » absent. Lancez: ollama pull llava\n") + conseil},
      {"délai", {{"disponible", true}, {"reponse", ""}, {"message", "Analyse trop longue (délai dépassé)."}},
       QStringLiteral("Analyse trop longue (délai dépassé).\n") + conseil},
      {"réponse vide", {{"disponible", true}, {"reponse", ""}, {"message", ""}},
       QStringLiteral("Le modèle n'a rien répondu. Reformulez la question ou choisissez un autre modèle dans les "
                      "réglages, puis relancez l'analyse.")},
      {"sans membres", Json::object(),
       QStringLiteral("Le modèle n'a rien répondu. Reformulez la question ou choisissez un autre modèle dans les "
                      "réglages, puis relancez l'analyse.")},
  };
  for (const auto& c : cas) EXPECT_EQ(erreurAnalyse(c.resultat), c.attendu) << c.cas;
}

// Before any question the answer zone is empty; its height once came out negative, which Qt
// refuses with a warning.
TEST(DialogueAnalyseSeul, SansReponseLaZoneNaPasDeHauteurNegative) {
  // Qt takes a plain function pointer as handler, so the lambda cannot capture and the list has to
  // be static. It is cleared because a static keeps its content if the test runs again in the same
  // process.
  static QStringList avertissements;
  avertissements.clear();
  const QtMessageHandler precedent = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& texte) {
    if (type == QtWarningMsg) avertissements << texte;
  });
  // No analysis is started, so no reply is needed from this address.
  ApiQuillax api(QStringLiteral("http://127.0.0.1:9"));
  _DialogueAnalyse dialogue(1, api);
  dialogue.show();
  // Lets the pending layout and paint events run while the handler is in place, so that a warning
  // they raise is recorded.
  QCoreApplication::processEvents();
  // Restored before the check, so that later messages go their usual way again even if the check
  // fails.
  qInstallMessageHandler(precedent);
  EXPECT_EQ(avertissements.join('\n').toStdString(), "");
}

TEST_F(ActionsAuMoteur, AnalyseQuandLeMoteurTombe) {
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  autre(ouvert, QStringLiteral("Analyser avec l'IA locale"));
  auto* dialogue = dialogueOuvert<_DialogueAnalyse>(ouvert.editeur());
  // The dialog is opened while the engine still runs, so the request that fails afterwards is the
  // analysis itself.
  ASSERT_NE(dialogue, nullptr);
  ::kill(moteur_.moteur().pid(), SIGKILL);
  moteur_.moteur().attendre_fin(std::chrono::seconds(5));
  QTest::mouseClick(dialogue->boutonAnalyser(), Qt::LeftButton);
  ASSERT_TRUE(attendreQue([&] { return !dialogue->analyseEnCours(); }));
  EXPECT_EQ(dialogue->reponse(), std::nullopt);
  // Here the request to the engine fails. In the test with the model server the engine was there
  // to describe the failure, which is why that text has no such prefix.
  EXPECT_TRUE(dialogue->erreur().value_or(QString()).startsWith("Erreur: "))
      << dialogue->erreur().value_or(QString()).toStdString();
  EXPECT_FALSE(dialogue->boutonCopier()->isVisible());
  EXPECT_EQ(ouvert.navigateur().notificationAffichee(), "") << "l'échec reste dans le dialogue";
}

TEST_F(ActionsAuMoteur, TeleverserCopieLeLien) {
  test::ServeurTest cirrano;
  cirrano.repondre("POST", "/api/fichiers", 200, R"({"lien":"https://cirrano.test/f/abc"})");
  // Both settings are written before the editor opens; the upload goes from the engine to the
  // address given here.
  regler({{"cirrano_url", cirrano.adresse()}, {"cirrano_jeton", QStringLiteral("jeton-essai")}});
  test::EditeurOuvert ouvert(capture_, moteur_.api());
  ouvert.glisser({100, 100}, {300, 300});
  autre(ouvert, QStringLiteral("Téléverser vers Cirrano"));
  EXPECT_EQ(message(ouvert), "Téléversée. Lien copié: https://cirrano.test/f/abc");
  EXPECT_EQ(QGuiApplication::clipboard()->text(), "https://cirrano.test/f/abc");
  // One click sends one upload, even though a silent save comes first.
  ASSERT_EQ(cirrano.requetes().size(), 1u);
  EXPECT_TRUE(annoteeAuMoteur()) << "enregistrée avant l'envoi";

  // The service accepts the file but gives no link. The message must say so, and not announce a
  // copied link that does not exist.
  cirrano.repondre("POST", "/api/fichiers", 200, R"({})");
  ouvert.navigateur().effacerNotifications();
  autre(ouvert, QStringLiteral("Téléverser vers Cirrano"));
  EXPECT_EQ(message(ouvert), "Téléversé, mais aucun lien renvoyé par le serveur.");
}

// Replies the real engine never gives, from a stand-in serving one capture.
TEST(ActionsEditeurRepliques, ReponsesSansLienNiTexte) {
  test::ServeurTest moteur;
  QByteArray png;
  {
    // The buffer writes straight into png, and leaving the block closes it before the bytes are
    // served.
    QBuffer tampon(&png);
    tampon.open(QIODevice::WriteOnly);
    test::imageEssai(400, 300).save(&tampon, "PNG");
  }
  moteur.repondre("GET", "/api/captures/1/image", 200, png.toStdString(), "image/png");
  ApiQuillax api(moteur.adresse());
  Capture capture;
  // The id has to match the routes set on the server, and the size below the 400 x 300 of the
  // picture served.
  capture.id = 1;
  capture.uuid = QStringLiteral("0123456789abcdef");
  capture.mode = QStringLiteral("zone");
  capture.largeur = 400;
  capture.hauteur = 300;
  test::EditeurOuvert ouvert(capture, api);
  // The menu is used only on a loaded picture, so a failure here points to the image route and not
  // to the actions.
  ASSERT_TRUE(ouvert.editeur()->charge());
  // The same wait as the fixture's message, written again because this test runs without the
  // fixture.
  const auto message = [&] {
    attendreQue([&] { return !ouvert.navigateur().notificationAffichee().isEmpty() && !ouvert.editeur()->occupe(); });
    return ouvert.navigateur().notificationAffichee();
  };
  QMenu* menu = ouvert.editeur()->boutonAutresActions()->menu();

  // An absent link and an empty one are treated alike and get a general sentence; when the reply
  // carries a message, that message is shown instead.
  const struct {
    const char* reponse;
    const char* montre;
  } envois[] = {
      {R"({"lien":"","message":""})", "Réponse inattendue."},
      {R"({})", "Réponse inattendue."},
      {R"({"disponible":false,"lien":"","message":"Cirrano n'est pas configuré."})", "Cirrano n'est pas configuré."},
  };
  for (const auto& e : envois) {
    moteur.repondre("POST", "/api/captures/1/cirrano", 200, e.reponse);
    // The first two rows expect the same sentence, so a message left on screen would let the
    // second pass before its own reply arrived.
    ouvert.navigateur().effacerNotifications();
    action(menu, QStringLiteral("Téléverser vers Cirrano"))->trigger();
    EXPECT_EQ(message(), QString::fromUtf8(e.montre)) << e.reponse;
  }

  // The reply has an empty text and no disponible member. The message must still stand where the
  // text would, without a copy button.
  moteur.repondre("POST", "/api/captures/1/ocr", 200, R"({"texte":"","message":"Installez Tesseract."})");
  action(menu, QStringLiteral("Extraire le texte (OCR)"))->trigger();
  FeuilleOcr* feuille = nullptr;
  ASSERT_TRUE(attendreQue([&] { return (feuille = ouvert.editeur()->findChild<FeuilleOcr*>()) != nullptr; }));
  EXPECT_EQ(feuille->contenu()->toPlainText(), "Installez Tesseract.");
  EXPECT_EQ(feuille->boutonCopier(), nullptr);
}

}  // namespace
}  // namespace quillax
