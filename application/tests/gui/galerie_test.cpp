// The gallery against a real engine (listing, search, imports, card actions, failures) and,
// where the engine cannot be made to answer so, against a stand-in server.
#include <gtest/gtest.h>

#include <QAction>
#include <QDir>
#include <QEnterEvent>
#include <QFile>
#include <QFileDialog>
#include <QMimeData>
#include <QPointer>
#include <QPushButton>
#include <QStandardPaths>
#include <QUrl>
#include <QTest>
#include <atomic>
#include <csignal>
#include <memory>

#include "composants/bouton_icone.hpp"
#include "composants/grille_tuiles.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/galerie/actions_survol.hpp"
#include "ecrans/galerie/bandeau_moteur.hpp"
#include "ecrans/galerie/barre_capture.hpp"
#include "ecrans/galerie/carte_capture.hpp"
#include "ecrans/galerie/champ_recherche.hpp"
#include "ecrans/galerie/contenu_galerie.hpp"
#include "ecrans/galerie/date_lisible.hpp"
#include "gui/galerie_fixture.hpp"
#include "support/attente.hpp"
#include "support/horloge_simulee.hpp"
#include "support/serveur_test.hpp"
#include "support/vanne.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

using test::textesVisibles;

// Kept as a base of its own so that the engine is built before the fixture that needs its port.
// Inside it, env_ comes before moteur_: the environment is set up before the engine is constructed
// and outlives it.
struct MoteurIsole {
  test::EnvironnementIsole env_;
  test::Moteur moteur_;
};

// The order of the bases matters: MoteurIsole is constructed first, so moteur_.port() can be read
// when FixtureGalerie receives its address.
class Galerie : public MoteurIsole, public test::FixtureGalerie {
 protected:
  Galerie() : FixtureGalerie(QStringLiteral("http://127.0.0.1:%1").arg(moteur_.port())) {}
  // A fatal failure here makes GoogleTest skip the test's body, so no test opens the gallery on an
  // engine that never became ready.
  void SetUp() override { ASSERT_TRUE(moteur_.attendre_pret()); }

  std::vector<CarteCapture*> cartes() const { return galerie_->cartes(); }
  // Imports through the screen and waits until it has listed again.
  void importer(const QStringList& chemins) {
    // Read before the import starts, so that a listing which ends while the import is still being
    // awaited counts too. The ASSERT below leaves only this helper, not the test that called it.
    const int avant = listages_;
    test::attendre(galerie_->_importerChemins(chemins));
    ASSERT_TRUE(attendreListages(avant + 1));
  }
  // No real pointer is needed: sendEvent() delivers the event before it returns, so what the card
  // does in its handler can be checked on the next line. The three points are the local, scene and
  // global positions.
  static void survoler(QWidget* carte) {
    QEnterEvent entree(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
    QCoreApplication::sendEvent(carte, &entree);
  }
};

TEST_F(Galerie, VideEnsuiteImportsDansLOrdreAvecLeursMessages) {
  EcranGalerie& galerie = ouvrir();
  EXPECT_EQ(galerie.contenu()->vue(), ContenuGalerie::Vue::vide);
  const QStringList textes = textesVisibles(&galerie);
  EXPECT_TRUE(textes.contains(QStringLiteral("Aucune capture pour l'instant")));
  EXPECT_TRUE(textes.join('\n').contains(QStringLiteral("Alt+Super+1, 2 et 3"))) << textes.join('\n').toStdString();

  // A file that exists and can be read but holds no image, placed between two good ones: the
  // refusal must not stop the import of the file after it.
  QFile texte(QString::fromStdString((dossier_.chemin() / "notes.txt").string()));
  ASSERT_TRUE(texte.open(QIODevice::WriteOnly));
  texte.write("pas une image");
  texte.close();
  importer({image("a.png", Qt::red), texte.fileName(), image("b.png", Qt::blue)});
  // Three files give two messages: one for the refused file, then one total that counts the two
  // that went in.
  ASSERT_EQ(messages_.size(), 2) << messages_.join(" | ").toStdString();
  EXPECT_NE(messages_[0], QStringLiteral("2 images importées.")) << "le fichier refusé est dit d'abord";
  EXPECT_EQ(messages_[1], QStringLiteral("2 images importées."));
  EXPECT_EQ(galerie.contenu()->vue(), ContenuGalerie::Vue::grille);
  ASSERT_EQ(cartes().size(), 2u);
  // The cards exist as soon as the listing is shown, but their thumbnails arrive later through the
  // event loop, hence the polling.
  EXPECT_TRUE(QTest::qWaitFor([&] {
    return cartes()[0]->etatVignette() == CarteCapture::EtatVignette::image &&
           cartes()[1]->etatVignette() == CarteCapture::EtatVignette::image;
  }, 10000));

  // A single image has its own sentence, without a number, and adds to the two cards already
  // there.
  importer({image("c.png")});
  EXPECT_EQ(messages_.back(), QStringLiteral("Image importée."));
  EXPECT_EQ(cartes().size(), 3u);

  // An import that brings in nothing must leave this count as it is. The check at the end means
  // something only after the exchanges have drained, since a listing still under way would not be
  // counted yet.
  const int avant = listages_;
  const QString absent = QString::fromStdString((dossier_.chemin() / "absent.png").string());
  test::attendre(galerie._importerChemins({absent}));
  EXPECT_EQ(messages_.back(), QStringLiteral("Import impossible: ") + absent);
  // A listing it started would have been shown once no exchange is left under way.
  ASSERT_TRUE(QTest::qWaitFor([&] { return api_.echangesEnCours() == 0; }, 10000));
  EXPECT_EQ(listages_, avant) << "rien d'importé: pas de nouvelle liste";
}

// The screens' delays on a clock that moves only when the test moves it.
class GaleriePilotee : public Galerie {
 protected:
  // Set in the constructor, before a test's body can call ouvrir(), so the gallery is opened with
  // this clock already in place.
  GaleriePilotee() { horlogeEcrans_ = &horloge_; }
  test::HorlogePilotee horloge_;
};

// Follows one search field through typing, clearing, blanks and a padded word. Each listing is
// counted from avant, so one too many or one too few shows up at the step that caused it.
TEST_F(GaleriePilotee, RechercheApresLaPauseUneSeuleListe) {
  using std::chrono::milliseconds;
  // One millisecond short of the pause, so that the two sides of the limit can be told apart
  // exactly.
  const milliseconds presque = EcranGalerie::PAUSE_RECHERCHE - milliseconds(1);
  EcranGalerie& galerie = ouvrir();
  importer({image("a.png"), image("b.png")});
  ChampRecherche* champ = galerie.barreCapture()->champRecherche();
  EXPECT_FALSE(champ->actionEffacer()->isVisible());

  const int avant = listages_;
  QTest::keyClicks(champ, QStringLiteral("zz"));
  EXPECT_TRUE(champ->actionEffacer()->isVisible()) << "le bouton d'effacement suit le texte à la frappe";
  // With a pause of P ms, the clock reaches P - 1 after "zz", then "q" starts the pause again and
  // another P - 1 passes. That makes 2P - 2 since the first keys and still no search; the single
  // millisecond added further down completes the pause after "q".
  horloge_.avancer(presque);
  QTest::keyClicks(champ, QStringLiteral("q"));
  EXPECT_EQ(horloge_.enAttente(), 1) << "une seule pause, reprise à chaque touche";
  horloge_.avancer(presque);
  EXPECT_EQ(galerie.requete(), QString()) << "rien avant la pause qui suit la dernière touche";
  horloge_.avancer(milliseconds(1));
  EXPECT_EQ(galerie.requete(), QStringLiteral("zzq"));
  ASSERT_TRUE(attendreListages(avant + 1));
  // The pause has been used up: a delay left over here would start another listing at the next
  // move of the clock.
  EXPECT_EQ(horloge_.enAttente(), 0);
  EXPECT_EQ(listages_, avant + 1) << "trois touches, une liste";
  EXPECT_EQ(galerie.contenu()->vue(), ContenuGalerie::Vue::vide);
  // The empty view has two texts: this one names the search that found nothing, unlike the one
  // shown for a library without captures.
  EXPECT_TRUE(textesVisibles(&galerie).contains(texteAucuneCorrespondance(QStringLiteral("zzq"))));

  // The clock is moved by a full pause after the click on the clear action, because a search that
  // waits for its delay would never start by itself here.
  champ->actionEffacer()->trigger();
  horloge_.avancer(EcranGalerie::PAUSE_RECHERCHE);
  ASSERT_TRUE(attendreListages(avant + 2));
  EXPECT_EQ(galerie.requete(), QString());
  EXPECT_EQ(champ->text(), QString());
  EXPECT_EQ(cartes().size(), 2u);

  // The query goes from empty to empty, yet a listing is still expected: the count must reach
  // avant + 3. A shortcut that skipped unchanged queries would make this wait fail.
  QTest::keyClicks(champ, QStringLiteral("   "));
  horloge_.avancer(EcranGalerie::PAUSE_RECHERCHE);
  ASSERT_TRUE(attendreListages(avant + 3));
  EXPECT_EQ(galerie.requete(), QString()) << "des espaces seuls cherchent tout";
  EXPECT_EQ(cartes().size(), 2u);

  // The clock does not move between the clearing and the typing, so both fall within one pause and
  // give one listing. The query loses its outer spaces but keeps its capitals.
  champ->clear();
  QTest::keyClicks(champ, QStringLiteral(" IMPORT "));
  horloge_.avancer(EcranGalerie::PAUSE_RECHERCHE);
  ASSERT_TRUE(attendreListages(avant + 4));
  EXPECT_EQ(galerie.requete(), QStringLiteral("IMPORT"));
  EXPECT_EQ(cartes().size(), 2u) << "le moteur cherche aussi dans le mode, sans la casse";
}

// The import dialog opens in the pictures folder, not wherever the application was started.
TEST_F(Galerie, ImporterOuvreLeDossierDesImages) {
  const QString images = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // The folder may not exist in a fresh environment, and canonicalPath() returns an empty string
  // for a missing folder, which would spoil the comparison below.
  ASSERT_TRUE(QDir().mkpath(images));
  EcranGalerie& galerie = ouvrir();
  // This local hides the fixture's importer() for the rest of the test. The button is looked up by
  // its visible text, so a change of label must be made here too.
  QPushButton* importer = nullptr;
  for (QPushButton* bouton : galerie.findChildren<QPushButton*>())
    if (bouton->text() == QStringLiteral("Importer")) importer = bouton;
  ASSERT_NE(importer, nullptr);
  importer->click();
  QFileDialog* dialogue = nullptr;
  // The test goes on after the click, so the dialog must open without blocking its caller. It is
  // found as a child of the gallery, polled because it may appear only after some turns of the
  // event loop.
  ASSERT_TRUE(QTest::qWaitFor([&] { return (dialogue = galerie.findChild<QFileDialog*>()) != nullptr; }, 5000));
  // Canonical paths are compared so that a symbolic link in either one does not count as a
  // difference.
  EXPECT_EQ(QDir(dialogue->directory()).canonicalPath(), QDir(images).canonicalPath());
  // Cancelled, so that the dialog does not stay open beyond the test's body and nothing is
  // imported.
  dialogue->reject();
}

TEST_F(Galerie, EpinglerPuisSupprimerDepuisLaCarte) {
  ouvrir();
  importer({image("a.png", Qt::red), image("b.png", Qt::blue)});
  ASSERT_EQ(cartes().size(), 2u);
  // The newest capture comes first, so index 1 is a.png, imported before b.png. Starting from the
  // last card is what makes the move to the front visible once it is pinned.
  CarteCapture* ancienne = cartes()[1];
  // Copied now, because the card may no longer exist when the id is compared after the deletion.
  const std::int64_t id = ancienne->capture().id;
  EXPECT_EQ(ancienne->actionsSurvol(), nullptr) << "les actions ne sont faites qu'au premier survol";
  survoler(ancienne);
  ASSERT_NE(ancienne->actionsSurvol(), nullptr);
  EXPECT_TRUE(ancienne->survolee());
  EXPECT_EQ(ancienne->couleurBordure(), ancienne->palette().color(QPalette::Highlight));
  BoutonIcone* epingler = ancienne->actionsSurvol()->boutonEpingler();
  EXPECT_EQ(epingler->toolTip(), QStringLiteral("Épingler"));

  const int avant = listages_;
  epingler->click();
  ASSERT_TRUE(attendreListages(avant + 1));
  ASSERT_EQ(cartes().size(), 2u);
  // Pointers are compared, not ids: the new listing must reuse the existing widget. This is also
  // why the epingler pointer, taken from its strip before the listing, can still be read and
  // clicked afterwards.
  EXPECT_EQ(cartes()[0], ancienne) << "épinglée, elle passe en tête et garde sa carte";
  EXPECT_TRUE(ancienne->capture().epingle);
  EXPECT_EQ(epingler->toolTip(), QStringLiteral("Désépingler"));

  // The same button now undoes the pin: what it does depends on the capture's current state, which
  // the listing has just refreshed.
  epingler->click();
  ASSERT_TRUE(attendreListages(avant + 2));
  EXPECT_FALSE(ancienne->capture().epingle);
  EXPECT_EQ(epingler->toolTip(), QStringLiteral("Épingler"));

  // From here on, ancienne must not be used: its capture is gone from the next listing, and the
  // remaining card is checked by its id instead.
  ancienne->actionsSurvol()->boutonSupprimer()->click();
  ASSERT_TRUE(attendreListages(avant + 3));
  EXPECT_EQ(messages_.back(), QStringLiteral("Capture supprimée."));
  ASSERT_EQ(cartes().size(), 1u);
  EXPECT_NE(cartes()[0]->capture().id, id);
}

// The strip lives only under the pointer, and an action started from it ends and speaks even
// when the pointer has left and the strip is gone.
TEST_F(Galerie, LesActionsPartentAvecLePointeurEtFinissentQuandMeme) {
  ouvrir();
  importer({image("a.png")});
  CarteCapture* carte = cartes()[0];
  survoler(carte);
  // A QPointer becomes null when its object is destroyed, which a plain pointer could not show.
  // The test needs that to tell a strip that is destroyed from one that is merely hidden.
  QPointer<ActionsSurvol> premiere = carte->actionsSurvol();
  ASSERT_NE(premiere, nullptr);
  const qsizetype avant = messages_.size();
  premiere->boutonExporter()->click();
  // Sent right after the click, with no turn of the event loop by the test in between, so the
  // pointer leaves while the export has yet to report.
  QEvent sortie(QEvent::Leave);
  QCoreApplication::sendEvent(carte, &sortie);
  // The card lets go of the strip at once, while the object itself may be destroyed a little
  // later; that is why the next check waits and this one does not.
  EXPECT_EQ(carte->actionsSurvol(), nullptr);
  ASSERT_TRUE(QTest::qWaitFor([&] { return premiere.isNull(); }, 5000)) << "la bande quittée est détruite";
  ASSERT_TRUE(QTest::qWaitFor([&] { return messages_.size() > avant; }, 10000));
  EXPECT_TRUE(messages_.back().startsWith(QStringLiteral("Exportée: "))) << messages_.back().toStdString();
  // The first strip is known to be destroyed by now, so this hover has to build a new one, and it
  // must be visible as well as present.
  survoler(carte);
  ASSERT_NE(carte->actionsSurvol(), nullptr);
  EXPECT_TRUE(carte->actionsSurvol()->isVisible());
}

TEST_F(Galerie, ExporterEtCopierDisentLeurResultat) {
  ouvrir();
  importer({image("a.png")});
  survoler(cartes()[0]);
  ActionsSurvol* actions = cartes()[0]->actionsSurvol();
  // Messages are counted from here: the export brings the count above avant and the copy above
  // avant + 1, so the second wait cannot be satisfied by the export's sentence.
  const qsizetype avant = messages_.size();
  actions->boutonExporter()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return messages_.size() > avant; }, 10000));
  ASSERT_TRUE(messages_.back().startsWith(QStringLiteral("Exportée: "))) << messages_.back().toStdString();
  // The rest of the message after its prefix is the path of the file, so the test checks that the
  // path announced to the user really exists on disk.
  EXPECT_TRUE(QFile::exists(messages_.back().mid(QStringLiteral("Exportée: ").size())));
  // Without a display server the engine has no clipboard to reach: the failure is said.
  actions->boutonCopier()->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return messages_.size() > avant + 1; }, 10000));
  EXPECT_TRUE(messages_.back() == QStringLiteral("Copiée au presse-papiers.") ||
              messages_.back().startsWith(QStringLiteral("Copie impossible: ")))
      << messages_.back().toStdString();
}

TEST_F(Galerie, MoteurArreteVueDErreurQuiGardeLaListe) {
  EcranGalerie& galerie = ouvrir();
  importer({image("a.png")});
  ::kill(moteur_.pid(), SIGKILL);
  // Killing only sends the signal. Waiting for the process to end makes sure the refresh finds no
  // engine, not one that is still dying.
  moteur_.attendre_fin(std::chrono::seconds(5));
  rafraichir();
  EXPECT_EQ(galerie.contenu()->vue(), ContenuGalerie::Vue::erreur);
  ASSERT_TRUE(galerie.erreur().has_value());
  const QStringList textes = textesVisibles(&galerie);
  EXPECT_TRUE(textes.contains(QStringLiteral("Le backend ne répond pas.")));
  EXPECT_TRUE(textes.contains(*galerie.erreur()));
  // The error does not replace the list: captures() keeps the result of the last listing that
  // succeeded while the view shows the failure.
  ASSERT_TRUE(galerie.captures().has_value());
  EXPECT_EQ(galerie.captures()->size(), 1u) << "la dernière liste reste, cachée";

  // A listing that fails is counted as well, so the retry can be awaited in the same way as one
  // that succeeds, here with a longer limit of 20 seconds.
  const int avant = listages_;
  test::bouton(&galerie, QStringLiteral("Réessayer"))->click();
  ASSERT_TRUE(attendreListages(avant + 1, 20000));
  EXPECT_EQ(galerie.contenu()->vue(), ContenuGalerie::Vue::erreur) << "toujours pas de moteur";
}

TEST_F(Galerie, LigneDeLaCarteEtLibellesDesModes) {
  ouvrir();
  // A size unlike the default, so that the width read back can only come from this file's own
  // metadata.
  importer({image("a.png", Qt::red, {640, 360})});
  const CarteCapture* carte = cartes()[0];
  EXPECT_EQ(carte->capture().largeur, 640);
  EXPECT_EQ(carte->texteDate(), dateLisible(carte->capture().creeLe) + QStringLiteral(" · ") + carte->capture().ecran);
  EXPECT_TRUE(carte->texteDate().startsWith(QStringLiteral("aujourd'hui ")));

  // The last row is a mode without a label of its own: it is shown as it came, so a new mode in
  // the engine still gives the card a readable text.
  const struct {
    const char* mode;
    const char* libelle;
  } modes[] = {{"plein", "Plein écran"}, {"zone", "Zone"}, {"fenetre", "Fenêtre"}, {"import", "Import"}, {"autre", "autre"}};
  for (const auto& [mode, libelle] : modes) EXPECT_EQ(libelleMode(QString::fromUtf8(mode)), QString::fromUtf8(libelle));
}

TEST_F(Galerie, UnSeulEcranPasDeMenuDEcrans) {
  EcranGalerie& galerie = ouvrir();
  // A precondition of the test more than a check: the list also holds an entry for the whole
  // desktop, so one screen gives up to two entries. On a machine with more screens the test stops
  // here.
  ASSERT_LE(galerie.ecrans().size(), 2u);
  EXPECT_FALSE(galerie.barreCapture()->menuEcrans()->isVisibleTo(&galerie));
  MenuDeroulant<int>* retard = galerie.barreCapture()->menuRetard();
  ASSERT_EQ(retard->count(), 4);
  EXPECT_EQ(retard->currentText(), QStringLiteral("Sans retard"));
  // Selecting an entry from code does not send activated(), which Qt keeps for a choice made by
  // the user, so the test emits it. Index 2 must give the value 5: what reaches the capture is the
  // entry's value, not its position.
  retard->setCurrentIndex(2);
  emit retard->activated(2);
  EXPECT_EQ(capture_.retard, 5);
}

TEST_F(Galerie, DeposerDesFichiersLesImporteDansLeurOrdre) {
  EcranGalerie& galerie = ouvrir();
  ContenuGalerie* contenu = galerie.contenu();
  QMimeData donnees;
  // The widths differ, 300 then 200, because they are what identifies each file once it has become
  // a capture.
  donnees.setUrls({QUrl::fromLocalFile(image("un.png", Qt::red, {300, 100})),
                   QUrl::fromLocalFile(image("deux.png", Qt::green, {200, 100}))});
  QDragEnterEvent entree(QPoint(50, 50), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(contenu, &entree);
  EXPECT_TRUE(entree.isAccepted());
  EXPECT_TRUE(contenu->surbrillanceDepot());
  QDragLeaveEvent sortie;
  QCoreApplication::sendEvent(contenu, &sortie);
  EXPECT_FALSE(contenu->surbrillanceDepot());

  // The leave event ended the first drag, so a second enter comes before the drop, as in a real
  // gesture. It turns the highlight on again, which the drop then has to remove.
  QCoreApplication::sendEvent(contenu, &entree);
  const int avant = listages_;
  QDropEvent depot(QPointF(50, 50), Qt::CopyAction, &donnees, Qt::LeftButton, Qt::NoModifier);
  QCoreApplication::sendEvent(contenu, &depot);
  EXPECT_FALSE(contenu->surbrillanceDepot());
  ASSERT_TRUE(attendreListages(avant + 1));
  EXPECT_EQ(messages_.back(), QStringLiteral("2 images importées."));
  ASSERT_EQ(cartes().size(), 2u);
  // un.png (300) goes in first and deux.png (200) second. With the newest first, the cards read
  // 200 then 300; files imported in the opposite order would give the reverse.
  EXPECT_EQ(cartes()[0]->capture().largeur, 200) << "la dernière importée est la plus récente";
  EXPECT_EQ(cartes()[1]->capture().largeur, 300);
}

TEST_F(Galerie, CarteOuvreLEditeurPuisLaGalerieRelistee) {
  ouvrir();
  importer({image("a.png")});
  CarteCapture* carte = cartes()[0];
  // The first request for the thumbnail has to be finished before the editor opens, otherwise the
  // count of two at the end could not be attributed.
  ASSERT_TRUE(QTest::qWaitFor([&] { return carte->etatVignette() == CarteCapture::EtatVignette::image; }, 10000));
  QTest::mouseClick(carte, Qt::LeftButton, {}, QPoint(40, 40));
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_->profondeur() == 2; }, 5000));
  EXPECT_NE(qobject_cast<EcranEditeur*>(navigateur_->pageCourante()), nullptr);
  // While the editor is open, the thumbnail is still in the cache; it is dropped on the way back,
  // since an edit may have changed the picture.
  EXPECT_EQ(api_.cacheVignettes().taille(), 1u);
  const int avant = listages_;
  navigateur_->fermer(navigateur_->pageCourante());
  ASSERT_TRUE(attendreListages(avant + 1));
  // Counts the requests in the engine's own output, read afresh at each call. The closing quote in
  // the pattern ends the path there, and searching from at + 1 moves past the match already
  // counted.
  const auto demandesVignette = [&] {
    const std::string sortie = moteur_.sortie();
    std::size_t n = 0;
    for (auto at = sortie.find("/vignette\""); at != std::string::npos; at = sortie.find("/vignette\"", at + 1)) ++n;
    return n;
  };
  EXPECT_TRUE(QTest::qWaitFor([&] { return demandesVignette() == 2; }, 10000))
      << "oubliée en quittant l'éditeur, la vignette de la carte en vue est redemandée";
  EXPECT_EQ(carte->etatVignette(), CarteCapture::EtatVignette::image);
}

// The engine as its supervisor started it, on a port of the test's own, with the restart
// delays held until the test lets them run.
struct MoteurSupervise {
  // Makes a folder in which the engine has the file name quillax-backend, for candidats() to
  // offer. The members are already built when this body runs, so the folder exists.
  MoteurSupervise() {
    std::filesystem::create_symlink(QUILLAX_BACKEND_EXE, candidat_.chemin() / "quillax-backend");
  }
  test::EnvironnementIsole env_;
  test::DossierTemporaire candidat_;
  // Must stay above varPort_, whose initializer reads it: members are built in the order of their
  // declaration.
  int port_ = test::port_libre();
  test::VariableTemporaire varPort_{"QUILLAX_PORT", std::to_string(port_)};
  test::HorlogeRetenue horloge_;
};

class GalerieSupervisee : public MoteurSupervise, public test::FixtureGalerie {
 protected:
  // MoteurSupervise is the first base, so port_, horloge_ and candidat_ exist before the fixture
  // receives them. The function passed along reads candidat_ each time it is called.
  GalerieSupervisee()
      : FixtureGalerie(QStringLiteral("http://127.0.0.1:%1").arg(port_), {&horloge_, [this] { return candidats(); }}) {}
  QStringList candidats() const { return {QString::fromStdString(candidat_.chemin().string())}; }
  void SetUp() override { ASSERT_TRUE(test::attendre(backend_.demarrer())); }
  void TearDown() override {
    // The order matters: the navigator is detached before the fixture is torn down, and the engine
    // is stopped last. The process is noted before arreter() and awaited until its object is gone,
    // so the engine does not outlive the folder it was started from.
    navigateurCle().attacher(nullptr);
    FixtureGalerie::TearDown();
    QPointer<QProcess> processus = backend_.processus();
    backend_.arreter();
    EXPECT_TRUE(QTest::qWaitFor([&] { return processus.isNull(); }, 10000));
  }
};

// While the engine restarts, the gallery says so, a capture fails at once with a sentence,
// and a thumbnail that failed meanwhile comes back at the next listing; all of it fits the
// smallest window.
TEST_F(GalerieSupervisee, BandeauPendantLaRelanceEtVignetteRedemandee) {
  EcranGalerie& galerie = ouvrir({940, 620});
  navigateurCle().attacher(navigateur_.get());
  const int avant = listages_;
  test::attendre(galerie._importerChemins({image("a.png")}));
  ASSERT_TRUE(attendreListages(avant + 1));
  ASSERT_EQ(galerie.cartes().size(), 1u);
  CarteCapture* carte = galerie.cartes()[0];
  ASSERT_TRUE(QTest::qWaitFor([&] { return carte->etatVignette() == CarteCapture::EtatVignette::image; }, 10000));
  BandeauMoteur* bandeau = galerie.bandeauMoteur();
  EXPECT_FALSE(bandeau->isVisibleTo(&galerie));

  ::kill(static_cast<pid_t>(backend_.processus()->processId()), SIGKILL);
  // The held clock keeps the restart from completing, so this state lasts until relacher() and the
  // checks below do not race against a quick recovery.
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend_.relance() == EtatRelance::enCours; }, 10000));
  // Lets pending signals and layout requests run, so that visibility and geometry are read after
  // the banner has taken its place.
  QCoreApplication::processEvents();
  EXPECT_TRUE(bandeau->isVisibleTo(&galerie));
  const QStringList textes = textesVisibles(&galerie);
  EXPECT_TRUE(textes.contains(BandeauMoteur::TITRE_RELANCE)) << textes.join('\n').toStdString();
  EXPECT_TRUE(textes.contains(*backend_.derniereErreur())) << "avec le délai de la relance";
  EXPECT_EQ(test::textesRognes(&galerie), "");
  // QRect::bottom() is top + height - 1: a banner at 0 with a height of 40 ends at 39, and cards
  // starting at 40 pass. Both rectangles are relative to their parents, so the comparison relies
  // on a common one.
  EXPECT_LE(bandeau->geometry().bottom(), galerie.contenu()->geometry().top()) << "au-dessus des cartes";

  // A thumbnail asked during the gap, as when a card comes into view.
  api_.oublierVignette(carte->capture().id);
  // The card forgets its picture as well as the API, so that the load below has to ask the stopped
  // engine and ends in failure.
  carte->oublierVignette();
  carte->chargerVignette();
  ASSERT_TRUE(QTest::qWaitFor([&] { return carte->etatVignette() == CarteCapture::EtatVignette::echec; }, 10000));

  const qsizetype dits = messages_.size();
  test::bouton(&galerie, QStringLiteral("Plein écran"))->click();
  ASSERT_TRUE(QTest::qWaitFor([&] { return messages_.size() > dits; }, 10000));
  EXPECT_EQ(messages_.back().toStdString(), "Le moteur redémarre: réessayez dans un instant.");

  // Read before the delay is released, because the listing awaited below is started by the
  // engine's return and not by the test.
  const int avantRelance = listages_;
  horloge_.relacher();
  // The first start is the one in SetUp(), the second is the restart.
  ASSERT_TRUE(QTest::qWaitFor([&] { return backend_.demarrages() == 2; }, 30000));
  ASSERT_TRUE(attendreListages(avantRelance + 1));
  EXPECT_FALSE(bandeau->isVisibleTo(&galerie));
  EXPECT_TRUE(QTest::qWaitFor([&] { return carte->etatVignette() == CarteCapture::EtatVignette::image; }, 10000))
      << "la vignette ratée est redemandée à la liste suivante";
}

// Each field feeds a check: mode, size, annotation and recognised text become the four chips, in
// that order, and the screen's name ends the date line. The pin adds no chip.
constexpr const char* UNE_CAPTURE =
    R"({"captures":[{"id":4,"uuid":"u4","mode":"zone","largeur":300,"hauteur":200,"ecran":"DP-1",)"
    R"("epingle":true,"annote":true,"ocr_texte":"Bonjour","cree_le":"2026-01-02T03:04:05Z"}]})";

// Two displays, a thumbnail that cannot be had: a stand-in engine says so.
struct ServeurDeuxEcrans {
  // Entry 0 is the whole desktop, 3840 wide for two screens of 1920. Only screen 1 has a name, so
  // the menu has to fall back on a number for screen 2.
  ServeurDeuxEcrans() {
    serveur_.repondre("GET", "/api/ecrans", 200,
                      R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":3840,"hauteur":1080},)"
                      R"({"id":1,"gauche":0,"haut":0,"largeur":1920,"hauteur":1080,"principal":true,"nom":"DP-1"},)"
                      R"({"id":2,"gauche":1920,"haut":0,"largeur":1920,"hauteur":1080}],"ecran_souris":2})");
    serveur_.repondre("GET", "/api/captures", 200, UNE_CAPTURE);
    serveur_.repondre("GET", "/api/captures/4/vignette", 404, R"({"erreur":"absente"})");
  }
  // An answer held back must not keep the server from stopping.
  ~ServeurDeuxEcrans() { vanne_.ouvrir(); }
  // Declared before the server, hence destroyed after it: a handler still running while the server
  // stops can go on using it.
  test::Vanne vanne_;
  test::ServeurTest serveur_;
};

class GalerieDeuxEcrans : public ServeurDeuxEcrans, public test::FixtureGalerie {
 protected:
  GalerieDeuxEcrans() : FixtureGalerie(serveur_.adresse()) {}
};

TEST_F(GalerieDeuxEcrans, MenuDesEcransEtVignetteIntrouvable) {
  EcranGalerie& galerie = ouvrir();
  MenuDeroulant<int>* menu = galerie.barreCapture()->menuEcrans();
  ASSERT_TRUE(menu->isVisibleTo(&galerie));
  QStringList libelles;
  for (int i = 0; i < menu->count(); ++i) libelles << menu->itemText(i);
  // The whole desktop is entry 0 in the engine's list but comes last in the menu, under its own
  // label.
  EXPECT_EQ(libelles, (QStringList{QStringLiteral("Écran de la souris"), QStringLiteral("DP-1 · 1920x1080 · principal"),
                                   QStringLiteral("Écran 2 · 1920x1080"), QStringLiteral("Tous les écrans")}));
  EXPECT_EQ(menu->currentText(), QStringLiteral("Écran de la souris"));
  menu->setCurrentIndex(2);
  emit menu->activated(2);
  EXPECT_EQ(capture_.ecranChoisi, 2);
  // Position 3 gives screen 0, the whole desktop. The choice before it, position 2 for screen 2,
  // could not have told a position from a screen number.
  menu->setCurrentIndex(3);
  emit menu->activated(3);
  EXPECT_EQ(capture_.ecranChoisi, 0);

  ASSERT_EQ(galerie.cartes().size(), 1u);
  CarteCapture* carte = galerie.cartes()[0];
  EXPECT_TRUE(QTest::qWaitFor([&] { return carte->etatVignette() == CarteCapture::EtatVignette::echec; }, 10000))
      << "l'icône d'image cassée à la place";
  EXPECT_TRUE(carte->texteDate().endsWith(QStringLiteral(" · DP-1")));
  EXPECT_EQ(carte->puces(), (QStringList{QStringLiteral("Zone"), QStringLiteral("300x200"), QStringLiteral("annotée"),
                                         QStringLiteral("texte")}));
}

// Five columns of 224 pixels in the window's first size: an annotated display capture must
// still say so, the size giving way; a wide card keeps all three chips.
TEST(CarteCapture, LaMarqueAnnoteeResteQuandLaPlaceManque) {
  // The chips come from the parsed capture alone, so the test runs without an engine behind this
  // API.
  ApiQuillax api(QStringLiteral("http://127.0.0.1:9"));
  const Capture capture = Capture::fromJson(Json::parse(
      R"({"id":1,"uuid":"u1","mode":"plein","largeur":1920,"hauteur":1080,"annote":true,"cree_le":"2026-01-02T03:04:05Z"})"));
  const QString plein = QStringLiteral("Plein écran"), taille = QStringLiteral("1920x1080"),
                annotee = QStringLiteral("annotée");
  // At 224 pixels the middle chip goes and the last one stays, so chips are not simply cut from
  // the end. At 60 not even the first fits, and the list is empty.
  const struct {
    int largeur;
    QStringList attendues;
  } cas[] = {{270, {plein, taille, annotee}}, {224, {plein, annotee}}, {60, {}}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.largeur);
    CarteCapture carte(capture, api, {});
    // The card is never shown: the visible chips have to follow from the width given here.
    carte.resize(c.largeur, 220);
    EXPECT_EQ(carte.pucesVisibles(), c.attendues);
  }
}

// The scrolling capture's button as each desktop allows it: offered with what will happen,
// or disabled, saying why before any click.
TEST(BarreCapture, BoutonDefilementSelonLeBureau) {
  // Each row gives a fragment of the tooltip, not the whole sentence. The first two differ in who
  // scrolls, the application on X11 or the user under sway; the others must give the reason for
  // the refusal.
  const struct {
    Bureau bureau;
    const char* xdg;
    bool actif;
    const char* dansLaBulle;
  } cas[] = {
      {Bureau::X11, "", true, "Quillax fait défiler"},
      {Bureau::Wayland, "sway", true, "faites défiler"},
      {Bureau::Wayland, "GNOME", false, "portail"},
      {Bureau::Wayland, "KDE", false, "portail"},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.xdg);
    QPushButton bouton;
    // The decision takes the desktop as arguments and the display takes the decision, so all four
    // cases run on one machine whatever its own desktop is.
    presenterDefilement(&bouton, defilementPossible(c.bureau, QString::fromUtf8(c.xdg)));
    EXPECT_EQ(bouton.isEnabled(), c.actif);
    EXPECT_TRUE(bouton.toolTip().contains(QString::fromUtf8(c.dansLaBulle))) << bouton.toolTip().toStdString();
  }
}

// A listing that a newer one has overtaken is dropped when it answers at last: the gallery
// shows the library as the last request found it, not as the slowest answer did.
TEST_F(GalerieDeuxEcrans, ListeDepasseeIgnoree) {
  EcranGalerie& galerie = ouvrir();
  ASSERT_EQ(galerie.cartes().size(), 1u);
  // Shared with the server's thread, which may outlive this test's body.
  auto demandes = std::make_shared<std::atomic<int>>(0);
  // Closed only after the gallery has opened, so the listing at opening was not held up. It has to
  // be closed before the refresh, or the first answer would not wait.
  vanne_.fermer();
  serveur_.definir("GET", "/api/captures", [this, demandes](const httplib::Request&, httplib::Response& reponse) {
    // The first listing waits for the test and still finds the capture; the second, sent
    // after it was deleted, answers at once.
    if ((*demandes)++ == 0) {
      // Blocks the server's thread that handles this request, not the test's. The second listing
      // is answered meanwhile on another thread of the server.
      vanne_.attendre();
      reponse.set_content(UNE_CAPTURE, "application/json");
    } else {
      reponse.set_content(R"({"captures":[]})", "application/json");
    }
  });
  // The task is kept so that the test can wait for its end after the gate opens; the second one is
  // followed through the count of listings instead.
  Tache<void> ancienne = galerie._rafraichir();
  // The second refresh must not start before the first request has reached the handler, because
  // the handler tells the two apart by order of arrival.
  ASSERT_TRUE(QTest::qWaitFor([&] { return *demandes == 1; }, 10000));
  const int avant = listages_;
  galerie._rafraichir();
  ASSERT_TRUE(attendreListages(avant + 1));
  EXPECT_TRUE(galerie.cartes().empty());

  vanne_.ouvrir();
  // Without this wait, the checks below could pass simply because the late answer had not been
  // handled yet.
  test::attendre(ancienne);
  EXPECT_TRUE(galerie.captures()->empty());
  EXPECT_TRUE(galerie.cartes().empty()) << "la carte supprimée ne revient pas";
  EXPECT_EQ(listages_, avant + 1) << "la liste dépassée n'est pas montrée";
}

}  // namespace
}  // namespace quillax
