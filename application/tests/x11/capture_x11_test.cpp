// The capture workflows as a user runs them: a real engine on a free port grabbing a private
// X server, the application's window under openbox, input through the X server (xdotool).
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QTest>
#include <QThreadPool>
#include <QVBoxLayout>
#include <csignal>
#include <filesystem>

#include "capture/bureau_x11.hpp"
#include "bibliotheque/sqlite.hpp"
#include "capture/service_capture.hpp"
#include "composants/bouton_icone.hpp"
#include "coquille/composition.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/selecteur_fenetre/carte_fenetre.hpp"
#include "ecrans/selecteur_fenetre/dialogue_fenetres.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "ecrans/selecteur_zone/surface_zone.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "support/attente.hpp"
#include "support/bureau_x11.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/pixels_partages.hpp"
#include "support/ecran_x11.hpp"
#include "support/moteur.hpp"
#include "support/widgets.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;
using test::outil;

// Upper bound for the waits in this file. QTest::qWaitFor returns as soon as its condition holds,
// so the length is only paid by a wait that fails.
constexpr int LIMITE_MS = 15000;


// Each test gets its own environment, engine, window and service, built before SetUp and destroyed
// after TearDown. The tests drive service_ and look at the result from several sides: the
// navigator's page, the engine's list, its database, its files and the application's log.
class CaptureX11 : public testing::Test {
 protected:
  void SetUp() override {
    // Starting the engine's process is not enough: requests must wait until it answers. api_ needs
    // no such wait, as it only took the port.
    ASSERT_TRUE(moteur_.attendre_pret());
    // A desktop that is not black, so that the selector's picture shows once decoded.
    outil({"xsetroot", "-solid", test::BUREAU_X11.toStdString()});
    // The layout belongs to fenetre_, and adding navigateur_ makes the window its parent, so the
    // window deletes both.
    auto* disposition = new QVBoxLayout(&fenetre_);
    disposition->setContentsMargins(0, 0, 0, 0);
    disposition->addWidget(navigateur_);
    navigateurCle().attacher(navigateur_);
    // EchapAnnuleEtSupprimeLaCaptureTemporaire compares the window with this same rectangle after
    // full screen, so both must change together.
    fenetre_.setGeometry(100, 100, 800, 600);
    fenetre_.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&fenetre_));
  }
  // The key outlives the fixture, while navigateur_ dies with fenetre_ just after this call.
  // Detaching here keeps it from holding a deleted navigator.
  void TearDown() override { navigateurCle().attacher(nullptr); }

  // Waits until the selector can take real input: its page is current, the window is full screen,
  // the picture is decoded, and the X server shows it. Input sent through xdotool before that
  // could land on the desktop or on a selector with no picture. The page is looked up again at
  // each poll, as it may not exist yet at the first ones.
  EcranSelecteurZone* selecteurPret() {
    EcranSelecteurZone* selecteur = nullptr;
    const bool pret = QTest::qWaitFor(
        [&] {
          selecteur = qobject_cast<EcranSelecteurZone*>(navigateur_->pageCourante());
          if (!selecteur || !fenetre_.isFullScreen() || !selecteur->isVisible() || !selecteur->imagePrete())
            return false;
          // What the X server shows: the selector paints on a window of its own.
          return test::selecteurAfficheX11(*fenetre_.screen());
        },
        LIMITE_MS);
    // A selector found but not ready in time counts as none, so callers only have to test for
    // null.
    return pret ? selecteur : nullptr;
  }
  // Waits for the editor to become the current page and gives it, or null after LIMITE_MS. The
  // navigator owns the page; tests close it with fermer.
  EcranEditeur* editeurOuvert() {
    if (!QTest::qWaitFor([&] { return qobject_cast<EcranEditeur*>(navigateur_->pageCourante()) != nullptr; },
                         LIMITE_MS))
      return nullptr;
    return qobject_cast<EcranEditeur*>(navigateur_->pageCourante());
  }
  // Counts plain files only. A folder that does not exist yet gives an empty list, hence 0.
  int fichiersCaptures() const {
    return QDir(dossierDonnees() + "/captures").entryList(QDir::Files).size();
  }
  // The temporary captures the engine keeps, read from its database: under X11 the area
  // selector's grab has no file until a caller asks for one.
  std::vector<std::int64_t> temporaires() const {
    // A new connection for each call, so that a test polling this method sees what the engine has
    // committed by then.
    sqlite::Connexion base(config::chemin_base());
    sqlite::Requete requete(base, "SELECT id FROM captures WHERE ephemere = 1");
    std::vector<std::int64_t> ids;
    while (requete.ligne()) ids.push_back(requete.entier("id"));
    // The ids serve two purposes: their number tells how many temporary captures are left, and one
    // test deletes them through the API.
    return ids;
  }
  QString journalApp() const {
    // A log that cannot be opened reads as empty, so a test looking for a line in it fails on that
    // line.
    QFile fichier(dossierDonnees() + "/app.log");
    return fichier.open(QIODevice::ReadOnly) ? QString::fromUtf8(fichier.readAll()) : QString();
  }

  // The order of these members matters. The isolated environment comes first, so it is in place
  // before the engine starts and outlives it; api_ reads the engine's port in its initializer;
  // service_ is built from api_ and controle_ and so goes before them.
  test::EnvironnementIsole env_;
  test::Moteur moteur_;
  ApiQuillax api_{QStringLiteral("http://127.0.0.1:%1").arg(moteur_.port())};
  QWidget fenetre_;
  // The label stands for the gallery and is the bottom page: a depth of 1 means nothing is open
  // over it, 2 means a selector or an editor is.
  Navigateur* navigateur_ = new Navigateur(new QLabel(QStringLiteral("galerie")));
  FenetreQt controle_{fenetre_};
  ServiceCapture service_{api_, controle_, horlogeSysteme(), ecransCaptureReels()};
};

// The drag from (200,150) to (500,400) must give a capture of 500-200 = 300 by 400-150 = 250
// pixels, holding exactly what the display showed there.
TEST_F(CaptureX11, ZoneGlisseeDevientUneCaptureDeCetteTaille) {
  // Drawn before the capture starts, over the plain color set by SetUp. The picture returned is
  // the reference for the comparison of pixels below.
  const QImage motif = test::motifSurLeBureauX11(QSize(test::LARGEUR_ECRAN_X11, test::HAUTEUR_ECRAN_X11),
                                                 {QRect(0, 0, test::LARGEUR_ECRAN_X11, test::HAUTEUR_ECRAN_X11)},
                                                 QString::fromStdString(env_.maison().string()));
  // The task is kept in a variable because it is still running while the test plays the user:
  // selector, drag, then editor.
  Tache<void> zone = service_.capturerZone();
  ASSERT_NE(selecteurPret(), nullptr);
  test::glisserX11({200, 150}, {500, 400});
  EcranEditeur* editeur = editeurOuvert();
  ASSERT_NE(editeur, nullptr);
  EXPECT_FALSE(fenetre_.isFullScreen());
  const std::vector<Capture> captures = attendre(api_.lister());
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].mode, "zone");
  EXPECT_EQ(captures[0].largeur, 300);
  EXPECT_EQ(captures[0].hauteur, 250);
  // One file only: the stored area. The full display grabbed for the selector must leave neither a
  // file nor a row marked as temporary.
  EXPECT_EQ(fichiersCaptures(), 1) << "la capture temporaire est partie";
  EXPECT_TRUE(temporaires().empty());
  // QImage takes two pictures of different formats as unequal, so the decoded one is brought to
  // RGB32 before it is compared.
  const QImage stockee = QImage::fromData(attendre(api_.imageBytes(captures[0].id))).convertToFormat(QImage::Format_RGB32);
  EXPECT_EQ(stockee, motif.copy(200, 150, 300, 250)) << "les pixels de la zone choisie, tels que l'écran les montrait";
  EXPECT_TRUE(journalApp().contains(QStringLiteral("capture zone: 300x250 à 200,150")));
  // The editor is closed before the task is awaited, an order kept by each test here that opens
  // one. Only then is the service expected to be free again.
  navigateur_->fermer(editeur);
  attendre(zone);
  EXPECT_FALSE(service_.occupe());
}

// The address of the surface's pixels is noted in the first round and must be the same in the next
// two. A surface that allocated again for each area would show another address.
TEST_F(CaptureX11, LaSurfaceDuSelecteurGardeSaMemoireDUneZoneALAutre) {
  const uchar* pixels = nullptr;
  for (int tour = 1; tour <= 3; ++tour) {
    Tache<void> zone = service_.capturerZone();
    ASSERT_NE(selecteurPret(), nullptr) << "tour " << tour;
    // The surface is reached through its class and not through the selector page, as it has to
    // outlast the page of each round.
    SurfaceZone* surface = SurfaceZone::partagee();
    ASSERT_NE(surface, nullptr);
    ASSERT_NE(surface->pixels(), nullptr);
    if (tour == 1)
      pixels = surface->pixels();
    else
      EXPECT_EQ(surface->pixels(), pixels) << "tour " << tour << ": une mémoire neuve pour le plein écran";
    // Escape ends the round without an editor, so the next one starts from the gallery.
    outil({"xdotool", "key", "Escape"});
    attendre(zone);
    // Kept does not mean shown: once the task is over, the surface must be hidden even though its
    // memory stays.
    EXPECT_FALSE(surface->isVisible()) << "tour " << tour;
  }
}

TEST_F(CaptureX11, EchapAnnuleEtSupprimeLaCaptureTemporaire) {
  Tache<void> zone = service_.capturerZone();
  ASSERT_NE(selecteurPret(), nullptr);
  // Checked while the selector is up, so that the empty list expected after Escape proves a
  // deletion and not that nothing was ever stored.
  EXPECT_EQ(temporaires().size(), 1u);
  outil({"xdotool", "key", "Escape"});
  attendre(zone);
  EXPECT_TRUE(journalApp().contains(QStringLiteral("capture zone: annulée")));
  // Polled, since the row in the engine's database may go a little after the task has ended.
  EXPECT_TRUE(QTest::qWaitFor([&] { return temporaires().empty(); }, LIMITE_MS));
  EXPECT_EQ(fichiersCaptures(), 0);
  EXPECT_FALSE(fenetre_.isFullScreen());
  EXPECT_TRUE(fenetre_.isVisible());
  // Leaving full screen goes through the window manager, which answers in its own time, so the
  // geometry is waited for as well.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fenetre_.geometry() == QRect(100, 100, 800, 600); }, 5000))
      << "à sa place d'avant le plein écran, vue à " << fenetre_.geometry().x() << "," << fenetre_.geometry().y();
  EXPECT_EQ(navigateur_->profondeur(), 1);
}

// Resident memory of this process in kilobytes, or -1 if it cannot be read. For a line such as
// "VmRSS:   123456 kB", mid(6) drops the label, trimmed() the spaces, and the first word left is
// 123456.
long rssKo() {
  QFile statut(QStringLiteral("/proc/self/status"));
  if (!statut.open(QIODevice::ReadOnly)) return -1;
  for (const QByteArray& ligne : statut.readAll().split('\n'))
    if (ligne.startsWith("VmRSS:")) return ligne.mid(6).trimmed().split(' ').front().toLong();
  return -1;
}

// After every way out of an area capture, neither program holds the shared pixels, none is
// left behind, and the application's memory is back within one display's pixels.
TEST_F(CaptureX11, AucuneSortieNeGardeLesPixelsPartages) {
  // Four ends for one capture: the area is confirmed, Escape is pressed, the engine refuses
  // because the capture is gone, or the engine itself is dead.
  enum class Sortie { Confirmee, Annulee, Echec, MoteurArrete };
  // The stopped engine must stay last: it is not started again, and a round after it would have no
  // engine to grab the display.
  const struct {
    const char* nom;
    Sortie sortie;
  } cas[] = {{"confirmée", Sortie::Confirmee},
             {"annulée", Sortie::Annulee},
             {"échec du moteur", Sortie::Echec},
             {"moteur arrêté", Sortie::MoteurArrete}};
  // Four bytes a pixel, in kilobytes to match rssKo. A display of 1280 by 800 gives 4096000 / 1024
  // = 4000.
  const long pixelsEcranKo = long(test::LARGEUR_ECRAN_X11) * test::HAUTEUR_ECRAN_X11 * 4 / 1024;
  // The first rounds make what the application keeps: the selector's surface, the editor's widgets.
  for (int tour = 0; tour < 2 + int(std::size(cas)); ++tour) {
    // Six rounds in all: 0 confirms and 1 cancels to warm up, then rounds 2 to 5 take cas[0] to
    // cas[3].
    const Sortie sortie = tour < 2 ? (tour == 0 ? Sortie::Confirmee : Sortie::Annulee) : cas[tour - 2].sortie;
    const char* nom = tour < 2 ? "mise en route" : cas[tour - 2].nom;
    // Measured anew at each round, so what one round adds is not blamed on the next.
    const long avant = rssKo();
    Tache<void> zone = service_.capturerZone();
    ASSERT_NE(selecteurPret(), nullptr) << nom;
    // Jobs on the pool may still be reading the shared pixels. Without this wait the next check
    // could find a file that is about to be closed.
    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(test::partages_tenus(getpid()), std::vector<std::string>{}) << nom << ": lus puis fermés";
    EXPECT_EQ(test::fichiers_partages("p-"), std::vector<std::string>{}) << nom << ": le nom retiré à l'ouverture";
    // While the selector is up the engine still needs the full picture to cut the chosen area
    // from, so exactly one such name has to exist here.
    EXPECT_EQ(test::fichiers_partages("g-").size(), 1u) << nom << ": les pixels gardés pour le recadrage";
    switch (sortie) {
      case Sortie::Confirmee: {
        test::glisserX11({200, 150}, {500, 400});
        EcranEditeur* editeur = editeurOuvert();
        ASSERT_NE(editeur, nullptr) << nom;
        // Closing the editor lets the common wait after the switch come to its end.
        navigateur_->fermer(editeur);
        break;
      }
      case Sortie::Annulee:
        outil({"xdotool", "key", "Escape"});
        break;
      case Sortie::Echec:
        // The capture is deleted behind the selector's back, so the area confirmed by the drag
        // refers to one the engine no longer has.
        for (const std::int64_t id : temporaires()) attendre(api_.supprimer(id));
        test::glisserX11({200, 150}, {500, 400});
        break;
      case Sortie::MoteurArrete:
        // SIGKILL leaves the engine no chance to clean up. Its end is awaited before the drag, so
        // that the confirmation surely meets a dead engine.
        ASSERT_EQ(kill(moteur_.pid(), SIGKILL), 0);
        ASSERT_TRUE(moteur_.attendre_fin(std::chrono::seconds(10)).has_value());
        test::glisserX11({200, 150}, {500, 400});
        break;
    }
    // Common to the four ends: even after a refusal or a dead engine the task must finish, and the
    // service must be free.
    attendre(zone);
    // The screens that closed go at the event loop's next turn.
    QThreadPool::globalInstance()->waitForDone();
    // Widgets given to deleteLater wait for the event loop. Deleting them now keeps a closed
    // screen from counting in the checks and the memory measured below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(service_.occupe()) << nom;
    EXPECT_EQ(test::partages_tenus(getpid()), std::vector<std::string>{}) << nom;
    // A dead engine has no open files to look at, so this holds for the other three ends only.
    if (sortie != Sortie::MoteurArrete) {
      EXPECT_EQ(test::partages_tenus(moteur_.pid()), std::vector<std::string>{}) << nom;
    }
    // A killed engine's kept pixels go at its next start (the engine's own tests).
    EXPECT_EQ(test::fichiers_partages(sortie == Sortie::MoteurArrete ? "p-" : ""), std::vector<std::string>{}) << nom;
    // The warm-up rounds are left out of the limit, as they allocate what the application then
    // keeps for good.
    if (tour >= 2) {
      EXPECT_LE(rssKo(), avant + pixelsEcranKo) << nom << ": " << avant << " Ko avant";
    }
  }
}

// While an area is being chosen, a second request for an area and one for the full display must
// both end without opening or storing anything.
TEST_F(CaptureX11, UnDeuxiemeAppuiPendantLaSelectionNeFaitRien) {
  Tache<void> zone = service_.capturerZone();
  Tache<void> seconde = service_.capturerZone();
  // Looked at without any wait: the refused request has to be over as soon as the call returns.
  EXPECT_TRUE(seconde.terminee());
  ASSERT_NE(selecteurPret(), nullptr);
  // Awaited while the selector is still open: if this request did not give up at once, the wait
  // would not end.
  attendre(service_.capturerPlein());
  // The gallery and one selector make 2; a second selector would make 3.
  EXPECT_EQ(navigateur_->profondeur(), 2) << "un seul sélecteur";
  EXPECT_EQ(temporaires().size(), 1u) << "une seule capture temporaire";
  outil({"xdotool", "key", "Escape"});
  attendre(zone);
}

// With the setting on "copier" and the window hidden, a full capture must reach the clipboard
// without showing the window or a notification.
TEST_F(CaptureX11, CopierAvecLaFenetreCacheeLaLaisseCachee) {
  Reglages reglages;
  reglages["apres_capture"] = "copier";
  // The setting is stored through the engine and awaited, so it is in force before the capture
  // starts.
  attendre(api_.ecrireReglages(reglages));
  fenetre_.hide();
  attendre(service_.capturerPlein());
  EXPECT_FALSE(fenetre_.isVisible());
  EXPECT_EQ(navigateur_->notificationAffichee(), "");
  // TARGETS asks the clipboard's owner which formats it offers. Asking from another X client
  // checks what other programs would get, not what Qt believes it has set.
  const std::string cibles = outil({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"});
  EXPECT_NE(cibles.find("image/png"), std::string::npos) << cibles;
  // Copying does not replace storing: the capture is in the list as well.
  ASSERT_EQ(attendre(api_.lister()).size(), 1u);
}

// Picks a window from the list by its card. The capture must have the size the window was opened
// with, 420 by 260.
TEST_F(CaptureX11, LaFenetreChoisieDansLeSelecteurEstCapturee) {
  const test::FenetreTest xmessage = test::ouvrir_fenetre(test::xvfbCourant(), "Fenêtre à capturer", "420x260+700+300");
  Tache<void> capture = service_.capturerFenetre();
  CarteFenetre* carte = nullptr;
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        // The cards are searched again at each poll, since the list fills after the dialog opens.
        // The match is made on the X window's id, which is unique where a title is not, and the
        // preview must have arrived too.
        for (CarteFenetre* c : fenetre_.window()->findChildren<CarteFenetre*>())
          if (c->fenetre().id == xmessage.id && c->isVisible()) carte = c;
        return carte && carte->etatApercu() == CarteFenetre::EtatApercu::image;
      },
      LIMITE_MS))
      << "une carte avec son aperçu pour la fenêtre ouverte";
  QTest::mouseClick(carte, Qt::LeftButton);
  EcranEditeur* editeur = editeurOuvert();
  ASSERT_NE(editeur, nullptr);
  const std::vector<Capture> captures = attendre(api_.lister());
  ASSERT_EQ(captures.size(), 1u);
  EXPECT_EQ(captures[0].mode, "fenetre");
  EXPECT_EQ(captures[0].largeur, 420);
  EXPECT_EQ(captures[0].hauteur, 260);
  navigateur_->fermer(editeur);
  attendre(capture);
  test::fermer_fenetre(xmessage);
}

// Listed again while it is on screen, the picker does not offer itself nor the main window.
TEST_F(CaptureX11, LeSelecteurNeProposePasLesFenetresDeLApplication) {
  // A window of another program is opened so that the list has something to show; an empty list
  // would prove nothing about what is left out.
  const test::FenetreTest xmessage = test::ouvrir_fenetre(test::xvfbCourant(), "Autre fenêtre", "300x200+700+300");
  Tache<void> capture = service_.capturerFenetre();
  DialogueFenetres* dialogue = nullptr;
  // Reads dialogue when called, not when defined, so it may only be called once dialogue is set.
  // The wait below assigns it and tests it for null before calling.
  const auto cartes = [&] {
    std::vector<std::int64_t> ids;
    for (CarteFenetre* c : dialogue->findChildren<CarteFenetre*>())
      if (c->isVisible()) ids.push_back(c->fenetre().id);
    return ids;
  };
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        dialogue = fenetre_.window()->findChild<DialogueFenetres*>();
        return dialogue && dialogue->isVisible() && !cartes().empty();
      },
      LIMITE_MS));
  // The dialog must be on screen before the list is refreshed, or it would be absent from the list
  // simply for not being mapped yet.
  ASSERT_TRUE(QTest::qWaitForWindowExposed(dialogue));
  BoutonIcone* actualiser = nullptr;
  // The button is found by its tooltip, so a change of that text has to be made here too.
  for (BoutonIcone* b : dialogue->findChildren<BoutonIcone*>())
    if (b->toolTip() == QStringLiteral("Actualiser la liste")) actualiser = b;
  ASSERT_NE(actualiser, nullptr);
  QTest::mouseClick(actualiser, Qt::LeftButton);
  ASSERT_TRUE(QTest::qWaitFor([&] { return !cartes().empty(); }, LIMITE_MS));
  const std::vector<std::int64_t> ids = cartes();
  EXPECT_NE(std::find(ids.begin(), ids.end(), xmessage.id), ids.end()) << "l'autre fenêtre reste proposée";
  // Under X11 winId() is the window's X id, the same kind of number the cards carry, so the two
  // can be compared.
  for (const std::int64_t notre : {static_cast<std::int64_t>(dialogue->winId()),
                                   static_cast<std::int64_t>(fenetre_.window()->winId())})
    EXPECT_EQ(std::find(ids.begin(), ids.end(), notre), ids.end()) << "fenêtre " << notre;
  // Rejecting the dialog ends the request without a capture, which lets the task finish.
  dialogue->reject();
  attendre(capture);
  test::fermer_fenetre(xmessage);
}

// Two real windows, the second over the right part of the first from top to bottom. With the
// adjustment on, the window under the pointer is outlined and a click selects the part of it
// in sight, which Enter captures.
TEST_F(CaptureX11, ClicSurUneFenetreSuperposeeCaptureSaPartieVisible) {
  Reglages reglages;
  reglages["ajuster_selection"] = "1";
  attendre(api_.ecrireReglages(reglages));
  const test::FenetreTest dessous = test::ouvrir_fenetre(test::xvfbCourant(), "Dessous", "400x200+300+250");
  const test::FenetreTest dessus = test::ouvrir_fenetre(test::xvfbCourant(), "Dessus", "300x400+550+150");
  // Raises the second window explicitly, as the window manager may not stack windows in the order
  // they were opened.
  outil({"wmctrl", "-i", "-a", std::to_string(dessus.id)});
  // The real places are read back because the window manager may not put windows exactly where
  // they were asked to be.
  const test::PlaceFenetre a = test::place_xwininfo(dessous.id);
  const test::PlaceFenetre b = test::place_xwininfo(dessus.id);
  // Both checks guard the expected rectangle: if the top window left a strip free above or below,
  // the visible part of the other would no longer be a plain rectangle.
  ASSERT_LT(b.haut, a.haut);
  ASSERT_GT(b.haut + 400, a.haut + 200) << "la fenêtre du dessus couvre la droite de l'autre de haut en bas";
  struct Cas {
    const char* nom;
    QPoint clic;
    QRect attendue;
  };
  // With the places as asked, the lower window spans x 300 to 700 and the upper one starts at 550,
  // so 550-300 = 250 by 200 pixels stay in sight. The first click falls where both lie and must
  // pick the upper window whole.
  const Cas cas[] = {
      {"dessus, là où elles se couvrent", QPoint(b.gauche + 100, a.haut + 50), QRect(b.gauche, b.haut, 300, 400)},
      {"dessous, sa partie visible", QPoint(a.gauche + 50, a.haut + 50),
       QRect(a.gauche, a.haut, b.gauche - a.gauche, 200)},
  };
  for (const Cas& c : cas) {
    Tache<void> zone = service_.capturerZone();
    EcranSelecteurZone* selecteur = selecteurPret();
    ASSERT_NE(selecteur, nullptr) << c.nom;
    // Five pixels away, still inside the same window, so either position outlines the same one.
    const QPoint ailleurs = c.clic + QPoint(5, 5);
    // The list comes after the first frame: the pointer is moved until the outline shows.
    int pas = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // The two points alternate because moving the pointer to where it already is gives no
          // motion event, and the outline follows the motion.
          const QPoint p = (++pas % 2) ? c.clic : ailleurs;
          outil({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y())});
          QTest::qWait(20);
          return selecteur->peintre().fenetre.has_value();
        },
        LIMITE_MS))
        << c.nom;
    EXPECT_EQ(selecteur->peintre().fenetre->toAlignedRect(), c.attendue) << c.nom;
    outil({"xdotool", "click", "1"});
    // With the adjustment on, the click only sets the area; the capture waits for Enter, so the
    // area can be checked in between.
    ASSERT_TRUE(QTest::qWaitFor([&] { return selecteur->zoneAjustee().has_value(); }, LIMITE_MS)) << c.nom;
    EXPECT_EQ(selecteur->zoneAjustee(), QRectF(c.attendue)) << c.nom;
    outil({"xdotool", "key", "Return"});
    EcranEditeur* editeur = editeurOuvert();
    ASSERT_NE(editeur, nullptr) << c.nom;
    const std::vector<Capture> captures = attendre(api_.lister());
    ASSERT_FALSE(captures.empty());
    // The second round has two captures in the list and relies on the newest one coming first.
    EXPECT_EQ(captures[0].largeur, c.attendue.width()) << c.nom;
    EXPECT_EQ(captures[0].hauteur, c.attendue.height()) << c.nom;
    navigateur_->fermer(editeur);
    attendre(zone);
  }
  test::fermer_fenetre(dessus);
  test::fermer_fenetre(dessous);
}


// "Cliquer sur la fenêtre": the list gives way to the frozen desktop; Escape comes back to the
// list, a click on the window captures it as a pick from the list does.
TEST_F(CaptureX11, CliquerSurLaFenetrePuisLaCapturer) {
  const test::FenetreTest xmessage = test::ouvrir_fenetre(test::xvfbCourant(), "A cliquer", "360x220+650+250");
  const test::PlaceFenetre place = test::place_xwininfo(xmessage.id);
  Tache<void> capture = service_.capturerFenetre();
  // Both rounds belong to one single request: the first goes to the frozen desktop and back to the
  // list, the second captures. The task is therefore awaited only after the loop.
  for (const bool echap : {true, false}) {
    DialogueFenetres* dialogue = nullptr;
    // The dialog is looked up again in each round, so a pointer from before the trip to the frozen
    // desktop is never used after it.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          dialogue = fenetre_.window()->findChild<DialogueFenetres*>();
          return dialogue && dialogue->isVisible();
        },
        LIMITE_MS));
    QAbstractButton* cliquer = test::bouton(dialogue, TEXTE_CLIQUER_FENETRE);
    ASSERT_NE(cliquer, nullptr);
    QTest::mouseClick(cliquer, Qt::LeftButton);
    EcranSelecteurZone* selecteur = selecteurPret();
    ASSERT_NE(selecteur, nullptr);
    const QPoint dessus(place.gauche + 100, place.haut + 80);
    int pas = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          // Shifts by 5 and 0 pixels in turn, so that each poll moves the pointer inside the
          // window.
          const QPoint p = dessus + QPoint((++pas % 2) * 5, 0);
          outil({"xdotool", "mousemove", std::to_string(p.x()), std::to_string(p.y())});
          QTest::qWait(20);
          return selecteur->peintre().fenetre.has_value();
        },
        LIMITE_MS));
    EXPECT_EQ(selecteur->peintre().fenetre->toAlignedRect(), QRect(place.gauche, place.haut, 360, 220));
    if (echap) {
      outil({"xdotool", "key", "Escape"});
      // Back to the top of the loop, where the wait for a visible dialog checks that Escape led to
      // the list and did not end the request.
      continue;
    }
    // No Enter follows: in this mode the click alone captures the window.
    outil({"xdotool", "click", "1"});
  }
  EcranEditeur* editeur = editeurOuvert();
  ASSERT_NE(editeur, nullptr);
  const std::vector<Capture> captures = attendre(api_.lister());
  ASSERT_EQ(captures.size(), 1u) << "les captures du bureau figé sont parties";
  EXPECT_EQ(captures[0].mode, "fenetre");
  EXPECT_EQ(captures[0].largeur, 360);
  EXPECT_EQ(captures[0].hauteur, 220);
  navigateur_->fermer(editeur);
  attendre(capture);
  // The frozen desktop was grabbed twice, once for each round, and only the window's own file may
  // remain.
  EXPECT_TRUE(QTest::qWaitFor([&] { return fichiersCaptures() == 1; }, LIMITE_MS));
  test::fermer_fenetre(xmessage);
}
}  // namespace
}  // namespace quillax
