// The self-test driver on a clock the test runs: its waits, what it captures, saves and
// deletes, and its log lines in order. A stand-in engine serves the whole area run from the
// start screen; the real engine serves the editor's steps.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QTest>
#include <csignal>
#include <filesystem>

#include "capture/service_capture.hpp"
#include "coquille/autotest.hpp"
#include "coquille/composition.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "editeur/moteur_editeur.hpp"
#include "navigation/navigateur.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/horloge_simulee.hpp"
#include "support/serveur_test.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;

// The lines of the application log that start with one of `debuts`, without their time
// stamps, in order.
QStringList lignesJournal(const fs::path& donnees, const QStringList& debuts = {QStringLiteral("autotest: ")}) {
  // A log that doesn't exist yet gives an empty list, so a test can assert that nothing has been
  // written so far.
  QFile journal(QString::fromStdString((donnees / "app.log").string()));
  QStringList lignes;
  if (!journal.open(QIODevice::ReadOnly)) return lignes;
  for (const QString& ligne : QString::fromUtf8(journal.readAll()).split('\n')) {
    // The first double space ends the time stamp. A line without one is skipped, and the text kept
    // starts two characters further on.
    const int debut = ligne.indexOf(QStringLiteral("  "));
    if (debut < 0) continue;
    const QString texte = ligne.mid(debut + 2);
    // The loop doesn't stop at a match, so a line that starts with two of the prefixes would be
    // listed twice; pass prefixes that exclude each other.
    for (const QString& d : debuts)
      if (texte.startsWith(d)) lignes << texte;
  }
  return lignes;
}

// Encodes a plain image in memory, to be served as the body of an image route. Its size should
// agree with the one announced by capture() for the same id.
QByteArray png(QSize taille) {
  QImage image(taille, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray octets;
  QBuffer tampon(&octets);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  return octets;
}

// The id fills both %1 places: capture(7, "plein", {1000, 700}) gives id 7, uuid "u7", mode
// "plein", largeur 1000 and hauteur 700.
std::string capture(int id, const char* mode, QSize taille) {
  return QStringLiteral(R"({"id":%1,"uuid":"u%1","mode":"%2","largeur":%3,"hauteur":%4})")
      .arg(id)
      .arg(mode)
      .arg(taille.width())
      .arg(taille.height())
      .toStdString();
}

const QString SUPPRIMEE = QStringLiteral("autotest: capture de test supprimée");

// The window's page stack over the start screen, as the application builds it, with the
// real capture screens, against a stand-in engine that serves one area capture.
class PiloteZone : public testing::Test {
 protected:
  // Sets up the routes for one whole run: a full capture gets id 7, cropping it creates id 8, and
  // 8 is then annotated and deleted.
  void SetUp() override {
    fs::create_directories(env_.donnees());
    serveur_.repondre("GET", "/api/sante", 200,
                      R"({"ok":true,"nom":"Quillax","version":"0.4.2","plateforme":"linux"})");
    // The settings would copy: the run opens the editor all the same.
    serveur_.repondre("GET", "/api/reglages", 200, R"({"theme":"systeme","apres_capture":"copier"})");
    serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":true})");
    serveur_.repondre("GET", "/api/captures", 200, R"({"captures":[]})");
    // The screen has the size of capture 7 and of the window shown below.
    serveur_.repondre("GET", "/api/ecrans", 200,
                      R"({"ecrans":[{"id":1,"gauche":0,"haut":0,"largeur":1000,"hauteur":700,"principal":true}],)"
                      R"("ecran_souris":1})");
    serveur_.repondre("POST", "/api/captures", 201, capture(7, "plein", {1000, 700}));
    serveur_.repondre("GET", "/api/captures/7/image", 200, png({1000, 700}).toStdString(), "image/png");
    // Also used when the selector is cancelled, as the full capture is then thrown away.
    serveur_.repondre("DELETE", "/api/captures/7", 200, R"({"ok":true})");
    serveur_.repondre("POST", "/api/captures/7/recadrer", 201, capture(8, "zone", {700, 450}));
    serveur_.repondre("GET", "/api/captures/8/image", 200, png({700, 450}).toStdString(), "image/png");
    serveur_.repondre("POST", "/api/captures/8/annoter", 200, capture(8, "zone", {700, 450}));
    serveur_.repondre("DELETE", "/api/captures/8", 200, R"({"ok":true})");
    // The start screen asks the engine as soon as it is made: after the routes.
    demarrage_ = new EcranDemarrage(contexte());
    // Built here and not with the other members, because the start screen it holds has to wait for
    // the routes.
    navigateur_.emplace(demarrage_);
    navigateurCle().attacher(&*navigateur_);
    navigateur_->resize(1000, 700);
    navigateur_->show();
    // Only the page stack is followed here. A test that wants the launch to be scheduled follows
    // the start screen too; one that doesn't calls lancer() itself.
    pilote_.suivre(*navigateur_);
  }
  // The pointer set in SetUp leads to a member of the fixture, so it is cleared before that member
  // is destroyed.
  void TearDown() override { navigateurCle().attacher(nullptr); }

  Contexte contexte() { return {api_, backend_, capture_, fenetre_, horloge_}; }
  // Lets the timers run one after the other as they come until `condition` holds.
  bool derouler(const std::function<bool()>& condition) {
    // The condition is tested before the clock moves, so no timer fires once it holds. Between
    // rounds the event loop delivers network replies. The 20 s limit is real time, while horloge_
    // moves only from timer to timer.
    return QTest::qWaitFor(
        [&] {
          if (condition()) return true;
          horloge_.avancerAuProchain();
          return false;
        },
        20000);
  }
  std::vector<test::RequeteRecue> requetes(const std::string& methode, const std::string& chemin) const {
    std::vector<test::RequeteRecue> vues;
    for (const auto& r : serveur_.requetes())
      if (r.methode == methode && r.chemin == chemin) vues.push_back(r);
    return vues;
  }
  // Null whenever the page on top isn't the area selector.
  EcranSelecteurZone* selecteur() const { return qobject_cast<EcranSelecteurZone*>(navigateur_->pageCourante()); }

  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  // Runs on the system clock, unlike the context and the capture service, so its waits don't enter
  // the elapsed time read from horloge_.
  Backend backend_{api_, {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  test::HorlogePilotee horloge_;
  ServiceCapture capture_{api_, fenetre_, horloge_, ecransCaptureReels()};
  EcranDemarrage* demarrage_ = nullptr;
  std::optional<Navigateur> navigateur_;
  // Stays last: its context is made from the api, backend, capture service, window and clock
  // declared above.
  PiloteAutotest pilote_{QStringLiteral("zone"), contexte()};
};

TEST_F(PiloteZone, DuDemarrageALaSuppressionAvecSesAttentes) {
  pilote_.suivre(*demarrage_);
  // One pending timer is the launch delay. The clock hasn't moved yet, which is why the log must
  // still be empty.
  ASSERT_TRUE(QTest::qWaitFor([&] { return horloge_.enAttente() == 1; }, 10000)) << "le lancement attend";
  EXPECT_NE(qobject_cast<EcranGalerie*>(demarrage_->ecranAffiche()), nullptr);
  EXPECT_TRUE(lignesJournal(env_.donnees()).isEmpty());
  ASSERT_TRUE(derouler([&] { return lignesJournal(env_.donnees()).contains(SUPPRIMEE); }))
      << lignesJournal(env_.donnees(), {QString()}).join('\n').toStdString();
  // Depth 1 means that only the start screen is left on the stack.
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_->profondeur() == 1; }, 5000)) << "l'éditeur se ferme";

  // Compares the complete sequence, so a missing, repeated or misplaced line fails, including the
  // order between the driver's lines and those of the capture service.
  EXPECT_EQ(lignesJournal(env_.donnees(), {QStringLiteral("autotest: "), QStringLiteral("capture zone: ")}),
            QStringList({QStringLiteral("autotest: lancement du mode zone"), QStringLiteral("capture zone: début"),
                         QStringLiteral("autotest: zone auto-sélectionnée"),
                         QStringLiteral("capture zone: 700x450 à 150,150"),
                         QStringLiteral("autotest: ajout d'annotations dans l'éditeur"),
                         QStringLiteral("autotest: enregistrement réussi"), SUPPRIMEE}));
  // An exact sum: any further wait on this clock, or one that was skipped, breaks the equality.
  EXPECT_EQ(horloge_.ecoule(),
            (DELAI_LANCEMENT_AUTOTEST + ATTENTE_FENETRE_CACHEE + DELAI_ZONE_AUTOTEST + DELAI_EDITEUR_AUTOTEST).count())
      << "2 s, la fenêtre cachée, 1,5 s, 900 ms";
  const auto recadrages = requetes("POST", "/api/captures/7/recadrer");
  ASSERT_EQ(recadrages.size(), 1u);
  // The same rectangle as in the log line "700x450 à 150,150".
  EXPECT_EQ(Json::parse(recadrages[0].corps), (Json{{"x", 150}, {"y", 150}, {"largeur", 700}, {"hauteur", 450}}));
  const auto annotations = requetes("POST", "/api/captures/8/annoter");
  ASSERT_EQ(annotations.size(), 1u);
  const Json objets = Json::parse(annotations[0].corps)["annotations"];
  ASSERT_EQ(objets.size(), 4u);
  EXPECT_EQ(objets[2]["texte"], "Vérifié par autotest") << objets.dump();
  EXPECT_EQ(requetes("DELETE", "/api/captures/8").size(), 1u);
  EXPECT_FALSE(pilote_.enAutotest());
  // The flag that forces the editor open is down again once the run is over, so later captures
  // follow the settings.
  EXPECT_FALSE(capture_.toujoursEditer);
}

// Follows two start screens with one driver and expects a single launch, whichever becomes ready
// first.
TEST_F(PiloteZone, LanceUneSeuleFoisQuellesQueSoientLesGaleries) {
  pilote_.suivre(*demarrage_);
  EcranDemarrage seconde(contexte());
  seconde.show();
  pilote_.suivre(seconde);
  ASSERT_TRUE(QTest::qWaitFor(
      [&] { return demarrage_->etat() == _EtatDemarrage::pret && seconde.etat() == _EtatDemarrage::pret; }, 10000));
  ASSERT_TRUE(QTest::qWaitFor([&] { return horloge_.enAttente() == 1; }, 5000));
  // Gives a second launch the chance to be scheduled before the timers are counted again.
  QCoreApplication::processEvents();
  EXPECT_EQ(horloge_.enAttente(), 1) << "un seul lancement programmé";
  EXPECT_FALSE(pilote_.enAutotest());
  // Until this timer fires the run hasn't begun; enAutotest() and toujoursEditer turn true only
  // with the launch.
  ASSERT_TRUE(horloge_.avancerAuProchain());
  ASSERT_TRUE(QTest::qWaitFor([&] { return pilote_.enAutotest(); }, 5000));
  EXPECT_EQ(horloge_.ecoule(), DELAI_LANCEMENT_AUTOTEST.count());
  EXPECT_EQ(lignesJournal(env_.donnees()), QStringList{QStringLiteral("autotest: lancement du mode zone")});
  EXPECT_TRUE(capture_.toujoursEditer);
}

TEST_F(PiloteZone, SelecteurAnnulePendantLAttenteNeChoisitRien) {
  // Launches directly, so the start screen's delay plays no part here.
  pilote_.lancer();
  // Stops as soon as the image is ready, which leaves the selector's own wait pending for the
  // Escape key to interrupt.
  ASSERT_TRUE(derouler([&] { return selecteur() && selecteur()->imagePrete(); }));
  ASSERT_TRUE(QTest::qWaitFor([&] { return horloge_.enAttente() == 1; }, 5000)) << "l'attente de 1,5 s";
  QTest::keyClick(selecteur(), Qt::Key_Escape);
  ASSERT_TRUE(QTest::qWaitFor([&] { return requetes("DELETE", "/api/captures/7").size() == 1; }, 5000));
  // Unlike the editor's pause, which survives its editor (see FermePendantLaPauseNeFaitRien), this
  // timer goes away with its page.
  EXPECT_EQ(horloge_.enAttente(), 0) << "le choix part avec le sélecteur";
  EXPECT_EQ(lignesJournal(env_.donnees(), {QStringLiteral("autotest: "), QStringLiteral("capture zone: ")}),
            QStringList({QStringLiteral("autotest: lancement du mode zone"), QStringLiteral("capture zone: début"),
                         QStringLiteral("capture zone: annulée")}));
}

// The editor of a capture in the real engine's library, pushed on a page stack the driver
// follows.
class PiloteEditeur : public testing::Test {
 protected:
  Contexte contexte() { return {moteur_.api(), backend_, capture_, fenetre_, horloge_}; }
  // Pushes the editor and waits until it has loaded.
  void ouvrir() {
    // Call it after suivre() and, if the driver is to act, after lancer(). Its assertions return
    // only from here, hence the ASSERT_NO_FATAL_FAILURE around the calls.
    navigateur_.resize(1200, 780);
    navigateur_.show();
    editeur_ = new EcranEditeur(fiche_, moteur_.api());
    // The task ends when the editor closes and carries the value it closed with; tests await it to
    // learn that the page is gone.
    attente_.emplace(navigateur_.empiler<bool>(editeur_));
    ASSERT_TRUE(QTest::qWaitFor([&] { return editeur_->charge(); }, 15000));
    // Lets the driver react to the loaded editor and schedule its pause before the caller counts
    // timers.
    QCoreApplication::processEvents();
  }
  QStringList lignes() const { return lignesJournal(moteur_.donnees()); }

  test::MoteurEditeur moteur_;
  // Imported while the fixture is built, so the library starts with exactly this capture.
  Capture fiche_ = moteur_.importer(test::imageEssai(1000, 600));
  Backend backend_{moteur_.api(), {&horlogeSysteme(), [] { return QStringList{}; }}};
  test::FausseFenetre fenetre_;
  test::HorlogePilotee horloge_;
  ServiceCapture capture_{moteur_.api(), fenetre_, horloge_, ecransCaptureReels()};
  // The empty widget is the bottom page, so an open editor makes the depth 2.
  Navigateur navigateur_{new QWidget};
  // No capture belongs to this mode: lancer() only marks the run as started, and the test pushes
  // the editor itself.
  PiloteAutotest pilote_{QStringLiteral("sans-capture"), contexte()};
  // Turns null when the editor is deleted, so a test can check for that without touching a dead
  // object.
  QPointer<EcranEditeur> editeur_;
  std::optional<Tache<std::optional<bool>>> attente_;
};

const QString LANCEMENT = QStringLiteral("autotest: lancement du mode sans-capture");
const QString AJOUT = QStringLiteral("autotest: ajout d'annotations dans l'éditeur");

// The normal path: nothing is drawn until the pause ends, then the driver annotates, saves,
// deletes the capture and closes the editor with true.
TEST_F(PiloteEditeur, DessineEnregistreSupprimeEtFerme) {
  pilote_.suivre(navigateur_);
  pilote_.lancer();
  EXPECT_TRUE(fenetre_.actions.isEmpty()) << "un mode inconnu ne capture rien";
  ASSERT_NO_FATAL_FAILURE(ouvrir());
  ASSERT_EQ(horloge_.enAttente(), 1) << "la pause de 900 ms";
  EXPECT_TRUE(editeur_->modele().annotations().empty());
  ASSERT_TRUE(horloge_.avancerAuProchain());
  EXPECT_EQ(attendre(*attente_), std::optional<bool>(true));
  EXPECT_EQ(horloge_.ecoule(), DELAI_EDITEUR_AUTOTEST.count());
  EXPECT_FALSE(pilote_.enAutotest());
  EXPECT_FALSE(capture_.toujoursEditer);
  EXPECT_TRUE(attendre(moteur_.api().lister()).empty()) << "la capture d'essai est supprimée";
  EXPECT_EQ(lignes(), QStringList({LANCEMENT, AJOUT, QStringLiteral("autotest: enregistrement réussi"), SUPPRIMEE}));
}

TEST_F(PiloteEditeur, SansMoteurNoteLEchecEtFermeQuandMeme) {
  pilote_.suivre(navigateur_);
  pilote_.lancer();
  ASSERT_NO_FATAL_FAILURE(ouvrir());
  ASSERT_EQ(horloge_.enAttente(), 1);
  ::kill(moteur_.moteur().pid(), SIGKILL);
  // Waits for the process to be gone, so that the save can't still reach it. The kill comes after
  // loading, which leaves saving as the step that fails.
  moteur_.moteur().attendre_fin(std::chrono::seconds(5));
  ASSERT_TRUE(horloge_.avancerAuProchain());
  EXPECT_EQ(attendre(*attente_), std::optional<bool>(true));
  EXPECT_FALSE(pilote_.enAutotest());
  // No deletion line follows a failed save, yet the run ends and the editor closes with true as
  // before.
  EXPECT_EQ(lignes(), QStringList({LANCEMENT, AJOUT, QStringLiteral("autotest: enregistrement échoué")}));
}

TEST_F(PiloteEditeur, FermePendantLaPauseNeFaitRien) {
  pilote_.suivre(navigateur_);
  pilote_.lancer();
  ASSERT_NO_FATAL_FAILURE(ouvrir());
  ASSERT_EQ(horloge_.enAttente(), 1);
  navigateur_.fermer(editeur_, true);
  // Deletion requested through the event loop is carried out now, so the editor is really gone
  // before the pause ends.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  ASSERT_TRUE(editeur_.isNull());
  // The pause is still pending after the close; when it fires, the driver finds no editor and must
  // leave the log and the library untouched.
  ASSERT_TRUE(horloge_.avancerAuProchain());
  ASSERT_TRUE(QTest::qWaitFor([&] { return horloge_.ecoule() == DELAI_EDITEUR_AUTOTEST.count(); }, 5000));
  QCoreApplication::processEvents();
  EXPECT_EQ(lignes(), QStringList{LANCEMENT});
  // Only a completed editor step ends the run, so the driver still counts as running.
  EXPECT_TRUE(pilote_.enAutotest()) << "la course n'a pas fini";
  EXPECT_EQ(attendre(moteur_.api().lister()).size(), 1u);
}

// Following the stack isn't enough: without lancer() an opened editor gets no timer, no annotation
// and no log line.
TEST_F(PiloteEditeur, AvantLeLancementLEditeurResteALUtilisateur) {
  pilote_.suivre(navigateur_);
  ASSERT_NO_FATAL_FAILURE(ouvrir());
  EXPECT_EQ(horloge_.enAttente(), 0);
  EXPECT_TRUE(editeur_->modele().annotations().empty());
  EXPECT_EQ(navigateur_.profondeur(), 2);
  EXPECT_TRUE(lignes().isEmpty());
}

}  // namespace
}  // namespace quillax
