// The capture workflows' logic against a stand-in engine and a window that only remembers
// what was done to it; the real engine, windows and displays are in the x11 tests.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>

#include <QLabel>
#include <QTest>
#include <memory>

#include "capture/service_capture.hpp"
#include "moteur/copie_fenetre.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/journal.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/horloge_simulee.hpp"
#include "support/serveur_test.hpp"

namespace quillax {
namespace {

using test::attendre;

// QString::arg replaces every occurrence of the lowest-numbered marker, so the first call fills %1
// in both places and the second fills %2: capture(7, "plein") gives id 7, uuid "u7" and mode
// "plein". The size stays 800x600, so a test where the picture's scale matters has to write its
// own answer.
std::string capture(int id, const char* mode) {
  return QStringLiteral(R"({"id":%1,"uuid":"u%1","mode":"%2","largeur":800,"hauteur":600})")
      .arg(id)
      .arg(mode)
      .toStdString();
}

// Entry 0 spans both displays, 1920 + 1920 = 3840 pixels wide. Display 1 is the main one but the
// pointer is on display 2, so a workflow that took the main display instead of the pointer's would
// show up in the request body.
const std::string DEUX_ECRANS =
    R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":3840,"hauteur":1080},)"
    R"({"id":1,"gauche":0,"haut":0,"largeur":1920,"hauteur":1080,"principal":true},)"
    R"({"id":2,"gauche":1920,"haut":0,"largeur":1920,"hauteur":1080}],"ecran_souris":2})";

// Each test starts a workflow, which runs as far as its first wait, then turns the event loop
// until a page opens and closes that page with the answer a user would give. What happened is read
// back from three records: the requests the server received, the actions of the fake window, and
// the members filled in by the callbacks of ecrans().
class ServiceCaptureTest : public testing::Test {
 protected:
  // These are the answers of a successful run. A test overrides one by calling repondre again for
  // the same method and path, before the workflow reaches that request. The full grab is capture 7
  // and its crop is capture 8, so an id alone tells which of the two reached the editor or the
  // clipboard.
  void SetUp() override {
    std::filesystem::create_directories(env_.donnees());
    // The service finds its page stack through this shared key rather than through its
    // constructor, so it must be attached before any workflow starts.
    navigateurCle().attacher(&navigateur_);
    serveur_.repondre("GET", "/api/ecrans", 200, DEUX_ECRANS);
    serveur_.repondre("GET", "/api/reglages", 200, R"({"apres_capture":"editeur"})");
    serveur_.repondre("POST", "/api/captures", 201, capture(7, "plein"));
    serveur_.repondre("GET", "/api/captures/7/image", 200, "PNG", "image/png");
    serveur_.repondre("POST", "/api/captures/7/recadrer", 201, capture(8, "zone"));
    serveur_.repondre("DELETE", "/api/captures/7", 200, R"({"ok":true})");
    serveur_.repondre("POST", "/api/captures/7/presse-papiers", 200, R"({"ok":true})");
    serveur_.repondre("POST", "/api/captures/8/presse-papiers", 200, R"({"ok":true})");
  }
  // The key outlives the fixture while navigateur_ is destroyed with it, so it must be detached
  // here or it would keep a dangling pointer into the next test.
  void TearDown() override { navigateurCle().attacher(nullptr); }

  // These callbacks stand for the screens a workflow opens: plain labels take the place of the
  // selector and the editor, and what each screen was given is kept for the assertions. They
  // capture `this` and run later, which is why ecrans() may be called while the members they write
  // to are not yet constructed.
  EcransCapture ecrans() {
    return {[this](ImageSelecteur image, OptionsZone options) {
              // The picture is a variant; it is recorded when it arrives as encoded bytes, and any
              // other form leaves imageRecue_ as it was.
              if (const auto* png = std::get_if<QByteArray>(&image)) imageRecue_ = *png;
              optionsZone_ = options;
              return new QLabel(QStringLiteral("sélecteur"));
            },
            [this](QWidget*, std::vector<QRect> fenetres) { fenetresZone_ = std::move(fenetres); },
            [this](ApiQuillax&, QWidget*) {
              // The two copies of the promise share one state: the workflow awaits the task
              // returned here, and the test ends that wait by calling tenir on the copy kept in
              // choixFenetre_. Each opening of the list replaces the kept copy, so a test must
              // wait for the new list before it answers.
              Promesse<std::optional<ChoixFenetre>> choix;
              choixFenetre_ = choix;
              ++listesFenetres_;
              return choix.tache();
            },
            [this](const Capture& c, ApiQuillax&) {
              editeurs_.push_back(c.id);
              return new QLabel(QStringLiteral("éditeur"));
            },
            {}};
  }
  // Waits for a screen on top of the stack other than the root, and closes it with `reponse`.
  void fermerPage(std::any reponse = {}) {
    // Depth 2 means the root plus one page, so this helper cannot be used when an editor is
    // already open underneath. A failed ASSERT leaves this function but not the calling test,
    // which goes on to its next line.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 2; }, 5000));
    // An empty `reponse` is what a cancelled selector gives; a QRectF is the area drawn. The
    // editor is closed with an empty one too, since its answer carries nothing.
    navigateur_.fermer(navigateur_.pageCourante(), std::move(reponse));
  }
  // Paths come in order of arrival and from the start of the test, so in a test that loops over
  // cases the list keeps growing from one case to the next.
  std::vector<std::string> chemins(const std::string& methode) const {
    std::vector<std::string> vus;
    for (const auto& r : serveur_.requetes())
      if (r.methode == methode) vus.push_back(r.chemin);
    return vus;
  }
  // Gives the first capture request, which for an area is the temporary grab. With no such request
  // the result is a null Json, and comparing one of its fields then fails the expectation.
  Json corpsCapture() const {
    for (const auto& r : serveur_.requetes())
      if (r.methode == "POST" && r.chemin == "/api/captures") return Json::parse(r.corps);
    return Json();
  }
  // Gives the latest capture request instead of the first, for tests that run several captures in
  // one loop.
  Json corpsDerniereCapture() const {
    Json corps;
    for (const auto& r : serveur_.requetes())
      if (r.methode == "POST" && r.chemin == "/api/captures") corps = Json::parse(r.corps);
    return corps;
  }

  // The order of these members matters: api_ reads the address of serveur_, and service_ is built
  // from api_, fenetre_ and horloge_, so each must be declared after what it uses. Destruction
  // runs the other way, and the service goes before the objects it was given.
  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  test::FausseFenetre fenetre_;
  test::HorlogeSimulee horloge_;
  Navigateur navigateur_{new QLabel(QStringLiteral("racine"))};
  ServiceCapture service_{api_, fenetre_, horloge_, ecrans()};
  QByteArray imageRecue_;
  // Being optional, this and the next two members tell "the callback has not run" from "it ran
  // with an empty value", which is also what the waits rely on.
  std::optional<OptionsZone> optionsZone_;
  std::optional<std::vector<QRect>> fenetresZone_;
  std::optional<Promesse<std::optional<ChoixFenetre>>> choixFenetre_;
  int listesFenetres_ = 0;
  std::vector<std::int64_t> editeurs_;
};

TEST_F(ServiceCaptureTest, ZoneDeplaceLaFenetreRecadreEtOuvreLEditeur) {
  // The counter belongs to the whole process and earlier tests may have raised it, so the test
  // compares it with its starting value.
  const int avant = captureAjoutee().valeur();
  const QDateTime debut = horloge_.maintenant();
  Tache<void> zone = service_.capturerZone();
  // Position and size are rounded separately, halves away from zero: x 150.5 gives 151, y 149.5
  // gives 150, the width 850.25 - 150.5 = 699.75 gives 700 and the height 600 - 149.5 = 450.5
  // gives 451.
  fermerPage(QRectF(QPointF(150.5, 149.5), QPointF(850.25, 600)));
  fermerPage();  // the editor
  attendre(zone);

  const Json corps = corpsCapture();
  EXPECT_EQ(corps["mode"], "plein");
  EXPECT_EQ(corps["ecran"], 2) << "l'écran sous le pointeur";
  // The full grab is marked temporary because it serves as the selector's background; what the
  // user keeps is the crop made from it.
  EXPECT_EQ(corps["ephemere"], true);
  EXPECT_EQ(imageRecue_, "PNG");
  EXPECT_EQ(debut.msecsTo(horloge_.maintenant()), 350) << "la fenêtre cachée, une attente de 350 ms";
  // The window sat on display 1: moved 60 px into display 2, full screen there, then back.
  EXPECT_EQ(fenetre_.actions, (QStringList{"cacher", "bornes 1980,60", "plein écran", "montrer", "fin plein écran",
                                           "bornes 100,100", "montrer"}));
  EXPECT_EQ(fenetre_.pleinEcranSur, QRect(1920, 0, 1920, 1080));
  for (const auto& r : serveur_.requetes()) {
    if (r.chemin != "/api/captures/7/recadrer") continue;
    EXPECT_EQ(Json::parse(r.corps), (Json{{"x", 151}, {"y", 150}, {"largeur", 700}, {"hauteur", 451}}))
        << "moitiés arrondies loin de zéro";
  }
  // The editor gets 8, the crop, and not the grab 7 it was cut from.
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{8});
  EXPECT_EQ(captureAjoutee().valeur(), avant + 2) << "à l'ouverture de l'éditeur puis à sa fermeture";
  // After a successful crop the service sends no deletion itself, unlike a cancelled or failed
  // selection.
  EXPECT_TRUE(chemins("DELETE").empty());
  // The settings are read twice, once before the grab for the selector and again after the
  // selection is made, so the order of this list matters as much as its content.
  EXPECT_EQ(chemins("GET"),
            (std::vector<std::string>{"/api/ecrans", "/api/reglages", "/api/captures/7/image", "/api/reglages"}))
      << "une seule liste des écrans pour le choix et les bornes; les réglages du sélecteur lus avant la saisie";
  ASSERT_TRUE(optionsZone_);
  EXPECT_FALSE(optionsZone_->ajuster) << "sans le réglage, la sélection finit avec son tracé";
  EXPECT_FALSE(service_.occupe());
}

TEST_F(ServiceCaptureTest, ZoneAnnuleeSupprimeLaCaptureTemporaire) {
  Tache<void> zone = service_.capturerZone();
  // Closing the selector with no rectangle is the cancellation; the workflow must then delete grab
  // 7, since no crop will use it.
  fermerPage();
  attendre(zone);
  EXPECT_EQ(chemins("DELETE"), std::vector<std::string>{"/api/captures/7"});
  EXPECT_TRUE(editeurs_.empty());
  EXPECT_EQ(navigateur_.notificationAffichee(), "") << "une annulation n'a rien à dire";
  EXPECT_TRUE(fenetre_.visible());
  // The log is read from disk once the workflow has ended, so both its start and its cancellation
  // must have been written by then.
  QFile journalApp(QString::fromStdString((env_.donnees() / "app.log").string()));
  ASSERT_TRUE(journalApp.open(QIODevice::ReadOnly));
  const QString lignes = QString::fromUtf8(journalApp.readAll());
  EXPECT_TRUE(lignes.contains("capture zone: début"));
  EXPECT_TRUE(lignes.contains("capture zone: annulée"));
}

// The selector's setting in both values, and unreadable settings: the selection then ends with
// its drag, and the capture goes on.
TEST_F(ServiceCaptureTest, ZoneLitLAjustementDeLaSelection) {
  // `ajuster` is the value the selector must receive. The setting is the text "1" or "0", not a
  // JSON boolean, and a failed read counts as "0" without stopping the capture.
  struct Cas {
    int statut;
    const char* corps;
    bool ajuster;
  };
  const Cas cas[] = {
      {200, R"({"ajuster_selection":"1","apres_capture":"editeur"})", true},
      {200, R"({"ajuster_selection":"0","apres_capture":"editeur"})", false},
      {500, R"({"erreur":"base illisible"})", false},
  };
  for (const Cas& c : cas) {
    serveur_.repondre("GET", "/api/reglages", c.statut, c.corps);
    // Cleared on each pass so that a selector which did not open cannot pass on the options left
    // by the previous case.
    optionsZone_.reset();
    Tache<void> zone = service_.capturerZone();
    fermerPage();
    attendre(zone);
    ASSERT_TRUE(optionsZone_) << c.corps;
    EXPECT_EQ(optionsZone_->ajuster, c.ajuster) << c.corps;
  }
}

// Windows are moved to the display's origin, scaled to the picture, clipped to it and sorted from
// the top of the stack down. The scale here is 3840 / 1920 = 2, so window 2 at x 2000 lands at
// (2000 - 1920) * 2 = 160, with a width of 300 * 2 = 600.
TEST(FenetresDansLImage, PlaceesSurLImageDeLaPlusHaute) {
  // A lower `rang` is nearer the top of the stack, and no value means the stacking is unknown.
  const auto fenetre = [](std::int64_t id, int gauche, int haut, int largeur, int hauteur, std::optional<int> rang) {
    Fenetre f;
    f.id = id;
    f.gauche = gauche;
    f.haut = haut;
    f.largeur = largeur;
    f.hauteur = hauteur;
    f.empilement = rang;
    return f;
  };
  const std::vector<Fenetre> fenetres{
      fenetre(1, 1920, 0, 800, 600, 2),   fenetre(2, 2000, 100, 300, 200, 0), fenetre(3, 0, 0, 500, 500, 1),
      fenetre(4, 3700, 1000, 400, 300, std::nullopt), fenetre(5, 2500, 500, 100, 100, std::nullopt)};
  // The second display, from x 1920, shown by a picture at double density.
  const std::vector<FenetreDansLImage> placees = fenetresDansLImage(fenetres, QRect(1920, 0, 1920, 1080), QSize(3840, 2160));
  // Rank 0 comes first, then rank 2. Window 3, rank 1, ends at x 500 while the display starts at
  // 1920, so it is dropped. Windows 4 and 5 have no rank and follow in the order they were given.
  std::vector<std::int64_t> ids;
  for (const FenetreDansLImage& f : placees) ids.push_back(f.fenetre.id);
  EXPECT_EQ(ids, (std::vector<std::int64_t>{2, 1, 4, 5}));
  // Window 4 is the clipped one: it starts at (3700 - 1920) * 2 = 3560 and 1000 * 2 = 2000, and
  // its scaled size of 800x600 is cut to what remains of the picture, 3840 - 3560 = 280 by 2160 -
  // 2000 = 160.
  EXPECT_EQ(rectangles(placees),
            (std::vector<QRect>{QRect(160, 200, 600, 400), QRect(0, 0, 1600, 1200), QRect(3560, 2000, 280, 160),
                                QRect(1160, 1000, 200, 200)}))
      << "de la plus haute à la plus basse, les inconnues ensuite; hors de l'image laissées de côté, coupées au bord";
  // Empty bounds give no scale and hold no window, so the result is empty rather than an error.
  EXPECT_TRUE(fenetresDansLImage(fenetres, QRect(), QSize(100, 100)).empty());
}

TEST_F(ServiceCaptureTest, ZoneAccrocheAuxFenetresAvecLAjustement) {
  serveur_.repondre("GET", "/api/fenetres", 200,
                    R"({"fenetres":[{"id":5,"gauche":2020,"haut":10,"largeur":300,"hauteur":200,"empilement":0}]})");
  // The list of windows is asked for when both this flag and the adjustment setting are on; the
  // loop keeps the flag on and varies the setting.
  service_.accrocherAuxFenetres = true;
  // "0" must come first: the request list builds up over the whole test, so a list of windows
  // fetched in an earlier pass would make the check for its absence fail.
  for (const char* ajuster : {"0", "1"}) {
    serveur_.repondre("GET", "/api/reglages", 200, std::string(R"({"ajuster_selection":")") + ajuster + R"("})");
    // The size is that of display 2, for a scale of 1. The 800x600 of capture() would shrink the
    // expected rectangle.
    serveur_.repondre("POST", "/api/captures", 201,
                      R"({"id":7,"uuid":"u7","mode":"plein","largeur":1920,"hauteur":1080,"ephemere":true})");
    fenetresZone_.reset();
    Tache<void> zone = service_.capturerZone();
    if (std::string(ajuster) == "1") {
      // The windows reach the selector after it has opened, so the page must stay open until they
      // arrive; closing it at once could end the workflow before they are handed over.
      ASSERT_TRUE(QTest::qWaitFor([&] { return fenetresZone_.has_value(); }, 5000)) << "les fenêtres arrivent";
    }
    fermerPage();
    attendre(zone);
    const std::vector<std::string> lus = chemins("GET");
    const bool listees = std::find(lus.begin(), lus.end(), "/api/fenetres") != lus.end();
    if (std::string(ajuster) == "0") {
      EXPECT_FALSE(listees) << "sans ajustement, aucune liste des fenêtres";
      EXPECT_FALSE(fenetresZone_);
    } else {
      EXPECT_TRUE(listees);
      // Display 2 starts at x 1920; the capture's picture is as large as its bounds.
      EXPECT_EQ(fenetresZone_, (std::vector<QRect>{QRect(100, 10, 300, 200)}));
    }
  }
}

// Escape leaves the window as the user had it: a capture started from the tray must not
// bring the window up.
TEST_F(ServiceCaptureTest, ZoneAnnuleeRendLaFenetreCommeElleEtait) {
  // `visible_` is set directly, without going through montrer or cacher, so the starting state
  // adds no entry to the recorded actions.
  for (const bool visible : {true, false}) {
    fenetre_.visible_ = visible;
    fenetre_.actions.clear();
    Tache<void> zone = service_.capturerZone();
    fermerPage();
    attendre(zone);
    EXPECT_EQ(fenetre_.visible(), visible) << "visible au début: " << visible << "; "
                                           << fenetre_.actions.join(", ").toStdString();
  }
}

// With display 0, the whole desktop, there is no single display to move to: the actions hold no
// "bornes" entry and full screen is asked without a target rectangle. The frame at 5000,5000 lies
// outside both displays, so any move would be seen.
TEST_F(ServiceCaptureTest, ZoneSurTousLesEcransNeDeplacePasLaFenetre) {
  service_.ecranChoisi = 0;
  fenetre_.cadre = QRect(5000, 5000, 800, 600);
  Tache<void> zone = service_.capturerZone();
  fermerPage();
  attendre(zone);
  EXPECT_EQ(corpsCapture()["ecran"], 0);
  EXPECT_EQ(fenetre_.actions, (QStringList{"cacher", "plein écran", "montrer", "fin plein écran"}));
  EXPECT_EQ(fenetre_.pleinEcranSur, QRect()) << "plein écran là où elle est";
}

// The size is divided by the ratio, 5120 / 2 = 2560 and 2880 / 2 = 1440, but the left edge stays
// at 2560. The window is therefore moved to 2560 + 60 = 2620 before it goes full screen.
TEST_F(ServiceCaptureTest, ZoneSurUnEcranADoubleDensite) {
  serveur_.repondre("GET", "/api/ecrans", 200,
                    R"({"ecrans":[{"id":1,"gauche":2560,"haut":0,"largeur":5120,"hauteur":2880}],"ecran_souris":1})");
  fenetre_.ratio = 2.0;
  Tache<void> zone = service_.capturerZone();
  fermerPage();
  attendre(zone);
  EXPECT_EQ(fenetre_.pleinEcranSur, QRect(2560, 0, 2560, 1440)) << "bornes de l'écran en pixels logiques";
  EXPECT_TRUE(fenetre_.actions.contains("bornes 2620,60"));
}

TEST_F(ServiceCaptureTest, UneSecondeDemandePendantLaPremiereNeFaitRien) {
  Tache<void> zone = service_.capturerZone();
  // The service is busy as soon as the call returns, before the event loop has run, which is what
  // keeps two quick key presses from both starting a capture.
  EXPECT_TRUE(service_.occupe());
  // A refused request gives back a task that is already finished, so a caller that awaits it is
  // not held until the running capture ends.
  for (Tache<void> autre : {service_.capturerZone(), service_.capturerPlein(), service_.capturerFenetre()})
    EXPECT_TRUE(autre.terminee());
  EXPECT_EQ(navigateur_.notificationAffichee(), "Une capture est déjà en cours: terminez-la puis réessayez.")
      << "un appui écarté le dit";
  // With a desktop notification, there: the selector covers the window's bar.
  QStringList horsFenetre;
  // Once this callback is set the refusal goes through it; until then it is shown in the window,
  // as checked just above.
  service_.notifierHorsFenetre = [&](const QString& message) { horsFenetre << message; };
  EXPECT_TRUE(service_.capturerPlein().terminee());
  EXPECT_EQ(horsFenetre, QStringList{"Une capture est déjà en cours: terminez-la puis réessayez."});
  service_.notifierHorsFenetre = nullptr;
  fermerPage();
  attendre(zone);
  // The single request is the temporary grab of the first workflow; none of the four refused calls
  // reached the engine.
  EXPECT_EQ(chemins("POST"), std::vector<std::string>{"/api/captures"}) << "une seule capture";
  EXPECT_FALSE(service_.occupe());
}


// Editing is not part of the workflow: a capture asked over an open editor runs, its editor
// goes on top, and leaving it goes back to the first one.
TEST_F(ServiceCaptureTest, UneCapturePendantLEditeurSOuvreParDessus) {
  Tache<void> premiere = service_.capturerPlein();
  ASSERT_TRUE(QTest::qWaitFor([&] { return editeurs_.size() == 1; }, 5000));
  // Kept so that the test can later tell this editor from the second one, as both are plain labels
  // with the same text.
  QWidget* editeurUn = navigateur_.pageCourante();
  EXPECT_FALSE(service_.occupe()) << "l'éditeur ouvert ne retient pas les captures";
  EXPECT_FALSE(premiere.terminee()) << "la première attend la fermeture de son éditeur";

  Tache<void> zone = service_.capturerZone();
  EXPECT_TRUE(service_.occupe());
  EXPECT_TRUE(service_.capturerPlein().terminee()) << "pendant la sélection, une autre demande est écartée";
  // Depth 3 is the root, the first editor and the selector. fermerPage waits for depth 2 and would
  // not see this page, so the pages are closed by hand from here on.
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 3; }, 5000)) << "le sélecteur par-dessus";
  navigateur_.fermer(navigateur_.pageCourante(), QRectF(10, 10, 100, 50));
  ASSERT_TRUE(QTest::qWaitFor([&] { return editeurs_.size() == 2; }, 5000));
  EXPECT_EQ(editeurs_, (std::vector<std::int64_t>{7, 8}));
  // The selector has left the stack and the second editor has taken its place, so the depth is
  // again 3.
  EXPECT_EQ(navigateur_.profondeur(), 3) << "les deux éditeurs empilés";

  // Read after the second editor has opened, so the rise due to that opening is already counted
  // and the closing adds 1. The area test reads it before the capture and sees 2.
  const int avant = captureAjoutee().valeur();
  navigateur_.fermer(navigateur_.pageCourante());
  attendre(zone);
  EXPECT_EQ(navigateur_.pageCourante(), editeurUn) << "retour au premier éditeur";
  EXPECT_EQ(captureAjoutee().valeur(), avant + 1) << "la galerie se rafraîchit à la fermeture";
  // Closing the upper editor must not complete the first workflow, which is tied to its own page.
  EXPECT_FALSE(premiere.terminee());
  navigateur_.fermer(editeurUn);
  attendre(premiere);
  EXPECT_FALSE(service_.occupe());
}
TEST_F(ServiceCaptureTest, ErreurDuMoteurPendantLaZone) {
  // The grab succeeds and reading its picture fails, so the workflow stops between the two: no
  // selector opens, and the temporary capture already exists and has to be deleted.
  serveur_.repondre("GET", "/api/captures/7/image", 404, R"({"erreur":"Capture introuvable."})");
  // Starting hidden shows the difference with a cancellation, which would leave the window hidden.
  fenetre_.visible_ = false;
  Tache<void> zone = service_.capturerZone();
  attendre(zone);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image indisponible (404).");
  EXPECT_EQ(chemins("DELETE"), std::vector<std::string>{"/api/captures/7"}) << "la capture temporaire part";
  EXPECT_TRUE(fenetre_.visible()) << "la fenêtre revient pour montrer l'erreur";
  EXPECT_FALSE(service_.occupe());
}

// When the displays cannot be listed the one under the pointer is unknown, and the request falls
// back to display 1. The failed listing is not reported; the user sees the error of the capture
// itself.
TEST_F(ServiceCaptureTest, PleinSansMoteurDemandeLEcranUn) {
  serveur_.repondre("GET", "/api/ecrans", 500, R"({"erreur":"panne"})");
  serveur_.repondre("POST", "/api/captures", 409, R"({"erreur":"Écran introuvable."})");
  attendre(service_.capturerPlein());
  EXPECT_EQ(corpsCapture()["ecran"], 1);
  // A full capture is kept as it is, so it is not marked temporary as the grab behind an area is.
  EXPECT_EQ(corpsCapture()["ephemere"], false);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Écran introuvable.");
}

// The server answers with success but the id is text, so the failure comes from reading the answer
// and not from an error the engine reports. The end of the message depends on that failure, so the
// test compares its beginning.
TEST_F(ServiceCaptureTest, AutreEchecAnnonceCaptureImpossible) {
  serveur_.repondre("POST", "/api/captures", 201, R"({"id":"pas un nombre"})");
  fenetre_.visible_ = false;
  // A display given by the caller is sent as it is, without the fallback to the pointer's display
  // or to 1.
  attendre(service_.capturerPlein(3));
  EXPECT_EQ(corpsCapture()["ecran"], 3);
  EXPECT_TRUE(navigateur_.notificationAffichee().startsWith("Capture impossible: "));
}

// In copy mode no editor opens, so the task ends without any page to close. A window that was
// hidden stays hidden, and the success is then not announced in it.
TEST_F(ServiceCaptureTest, ModeCopier) {
  serveur_.repondre("GET", "/api/reglages", 200, R"({"apres_capture":"copier"})");
  const struct {
    const char* cas;
    bool visibleAvant;
    bool visibleApres;
    const char* notification;
  } cas[] = {
      {"depuis la galerie", true, true, "Capture copiée au presse-papiers."},
      {"depuis un raccourci, fenêtre cachée", false, false, ""},
  };
  for (const auto& c : cas) {
    navigateur_.effacerNotifications();
    fenetre_.visible_ = c.visibleAvant;
    Tache<void> plein = service_.capturerPlein(1);
      attendre(plein);
    EXPECT_EQ(fenetre_.visible(), c.visibleApres) << c.cas;
    EXPECT_EQ(navigateur_.notificationAffichee(), c.notification) << c.cas;
    EXPECT_TRUE(editeurs_.empty()) << c.cas;
  }
  // A full capture has no crop, so what is copied is capture 7 itself.
  EXPECT_EQ(chemins("POST").back(), "/api/captures/7/presse-papiers");
}

// A picture of `taille` as PNG bytes.
std::string png(QSize taille) {
  QImage image(taille, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray octets;
  QBuffer tampon(&octets);
  // QImage::save needs a device already open for writing; with a closed buffer the bytes would
  // stay empty.
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  // The conversion goes by length, so the zero bytes a PNG contains do not cut the string short.
  return octets.toStdString();
}

// A window that gets the focus when shown, as a desktop gives it to a window mapped anew:
// a real one stands for it, the fake records the rest.
class FenetreFocalisee : public test::FausseFenetre {
 public:
  void montrer() override {
    FausseFenetre::montrer();
    // With `focaliser` off the window is shown but gets no focus, as on a desktop that refuses it.
    // The test on `reelle` keeps a second call from replacing the widget that already has the
    // focus.
    if (!focaliser || reelle) return;
    // Built in place because a QWidget can be neither copied nor moved.
    reelle.emplace();
    reelle->show();
    reelle->activateWindow();
  }
  void cacher() override {
    FausseFenetre::cacher();
    // Destroying the widget gives up the focus, so the next montrer maps a new one and asks for it
    // again.
    reelle.reset();
  }

  bool focaliser = false;
  std::optional<QWidget> reelle;
};

// The desktop serves the clipboard only to the focused window: the capture is copied
// through the window once it has the focus; with the window hidden, or the focus not
// given, the user is offered to show it, and the offer's button copies without a new ask.
TEST_F(ServiceCaptureTest, ModeCopierParLaFenetre) {
  serveur_.repondre("GET", "/api/reglages", 200, R"({"apres_capture":"copier"})");
  serveur_.repondre("POST", "/api/captures/7/presse-papiers", 500,
                    R"({"erreur":"wl-copy a échoué: x","presse_papiers_indisponible":true})");
  serveur_.repondre("GET", "/api/captures/7/image", 200, png({5, 3}), "image/png");
  // The wait for the focus lasts until the test lets it end.
  test::HorlogeRetenue horloge;
  // This test needs its own window and clock, so it builds its own service; the server, the page
  // stack and the recording callbacks are still those of the fixture.
  FenetreFocalisee fenetre;
  ServiceCapture service(api_, fenetre, horloge, ecrans());
  struct Offre {
    QString message;
    QString bouton;
    std::function<void()> action;
  };
  std::vector<Offre> offres;
  // The offer is stored rather than acted on, which lets the test check the state before the
  // button is pressed and then press it by calling `action`.
  service.copieParLaFenetre.offrir = [&](const QString& message, const QString& bouton, std::function<void()> action) {
    offres.push_back({message, bouton, std::move(action)});
  };
  // The held waits for the focus end as the workflow reaches them; the offer's own wait is
  // left held.
  const auto finir = [&](Tache<void>& tache) {
    // A wait may begin after the previous release, so the clock is released again on every turn
    // until the task ends. The task is tested first: once it has finished nothing more is
    // released, and the wait started by the offer stays held.
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
          if (tache.terminee()) return true;
          horloge.relacher();
          return false;
        },
        5000));
  };
  const QString aAfficher = MESSAGE_COPIE_A_AFFICHER;
  const QString copiee = QStringLiteral("Capture copiée au presse-papiers.");
  const struct {
    const char* cas;
    bool visibleAvant;
    // In the second case, for example, the window is visible but gets no focus: the offer is made,
    // and pressing its button ends with MESSAGE_COPIE_FENETRE because the focus is still refused.
    bool focus;
    // Nothing when no offer is made; otherwise what the window says once its button is pressed.
    std::optional<QString> apresBouton;
    QString notification;
  } cas[] = {
      {"depuis la galerie", true, true, std::nullopt, copiee},
      {"depuis la galerie, le bureau garde le focus", true, false, MESSAGE_COPIE_FENETRE, aAfficher},
      {"fenêtre cachée, le bouton pressé", false, true, copiee, QString()},
      {"fenêtre cachée, le focus jamais venu", false, false, MESSAGE_COPIE_FENETRE, QString()},
  };
  for (const auto& c : cas) {
    offres.clear();
    // The clipboard belongs to the application, so the picture copied in one case would otherwise
    // be found in the next.
    QGuiApplication::clipboard()->clear();
    navigateur_.effacerNotifications();
    fenetre.visible_ = c.visibleAvant;
    fenetre.focaliser = c.focus;
    Tache<void> plein = service.capturerPlein(1);
    finir(plein);
    // Making the offer must not change the visibility; the window comes up when the button is
    // pressed.
    EXPECT_EQ(fenetre.visible(), c.visibleAvant) << c.cas;
    EXPECT_EQ(navigateur_.notificationAffichee(), c.notification) << c.cas;
    ASSERT_EQ(offres.size(), c.apresBouton ? 1u : 0u) << c.cas;
    if (c.apresBouton) {
      EXPECT_EQ(offres[0].message, aAfficher) << c.cas;
      EXPECT_EQ(offres[0].bouton, QStringLiteral("Afficher Quillax")) << c.cas;
      EXPECT_TRUE(QGuiApplication::clipboard()->image().isNull()) << c.cas;
      // The button shows the window; the copy follows its focus, or the offer's end.
      offres[0].action();
      EXPECT_TRUE(QTest::qWaitFor(
          [&] {
            // Without focus the offer's wait has to be released for it to give up. With focus it
            // is left held, so the copy can come only from the window being focused and not from
            // the wait running out.
            if (!c.focus) horloge.relacher();
            return navigateur_.notificationAffichee() == *c.apresBouton;
          },
          5000))
          << c.cas << ": " << navigateur_.notificationAffichee().toStdString();
      EXPECT_TRUE(fenetre.visible()) << c.cas << ": le bouton montre la fenêtre";
    }
    // The 5x3 size identifies the picture served for capture 7. A clipboard without a picture
    // gives a null image, whose size is 0x0.
    EXPECT_EQ(QGuiApplication::clipboard()->image().size(), c.focus ? QSize(5, 3) : QSize(0, 0)) << c.cas;
    EXPECT_TRUE(editeurs_.empty()) << c.cas;
    // Drops the focused widget, so that the next case starts with no window of the application
    // holding the focus.
    fenetre.cacher();
  }
}

// A display that does not exist: the engine grabs display 1, and the user is told so with
// whatever becomes of the capture.
TEST_F(ServiceCaptureTest, PleinSurUnEcranAbsentLeDit) {
  const QString avis = QStringLiteral("L'écran 7 n'existe pas: l'écran 1 a été capturé.");
  // `demande` is the display asked for and `saisi` the one the engine says it grabbed; the notice
  // appears when they differ. With the window visible it comes before the copy message in one
  // sentence, and with the window hidden it goes out alone through the callback.
  const struct {
    const char* cas;
    const char* apres;
    bool visible;
    int demande;
    int saisi;
    QString notification;
    QString horsFenetre;
  } cas[] = {
      {"éditeur", "editeur", true, 7, 1, avis, {}},
      {"copie, fenêtre visible", "copier", true, 7, 1, avis + " Capture copiée au presse-papiers.", {}},
      {"copie, fenêtre cachée", "copier", false, 7, 1, {}, avis},
      {"l'écran demandé", "copier", true, 2, 2, QStringLiteral("Capture copiée au presse-papiers."), {}},
  };
  QStringList dehors;
  service_.notifierHorsFenetre = [&](const QString& message) { dehors << message; };
  for (const auto& c : cas) {
    navigateur_.effacerNotifications();
    dehors.clear();
    editeurs_.clear();
    fenetre_.visible_ = c.visible;
    serveur_.repondre("GET", "/api/reglages", 200, Json{{"apres_capture", c.apres}}.dump());
    Json reponse = Json::parse(capture(7, "plein"));
    // capture() leaves this field out, so it is added to the parsed answer for each case.
    reponse["ecran_saisi"] = c.saisi;
    serveur_.repondre("POST", "/api/captures", 201, reponse.dump());
    Tache<void> plein = service_.capturerPlein(c.demande);
    // The notice must be readable over the editor, so it is checked while the editor is open; the
    // other cases open no page and are checked after the end.
    if (QLatin1String(c.apres) == QLatin1String("editeur")) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 2; }, 5000)) << c.cas;
      EXPECT_EQ(navigateur_.notificationAffichee(), c.notification) << c.cas << ": visible sur l'éditeur";
      fermerPage();
    }
    attendre(plein);
    // The number is sent unchanged even when the display does not exist: the engine makes the
    // replacement, and the service learns of it from the answer.
    EXPECT_EQ(corpsDerniereCapture()["ecran"], c.demande) << c.cas;
    if (QLatin1String(c.apres) != QLatin1String("editeur")) {
      EXPECT_EQ(navigateur_.notificationAffichee(), c.notification) << c.cas;
    }
    EXPECT_EQ(dehors.join('|'), c.horsFenetre) << c.cas;
  }
}

// No notice is given when the engine does not name a display, nor when both numbers are equal, 0
// included.
TEST(AvisEcranRemplace, SeulementQuandLEcranSaisiDiffere) {
  Capture capture;
  EXPECT_EQ(avisEcranRemplace(7, capture), std::nullopt) << "le moteur ne dit rien";
  capture.ecranSaisi = 1;
  EXPECT_EQ(avisEcranRemplace(1, capture), std::nullopt);
  EXPECT_EQ(avisEcranRemplace(7, capture), QStringLiteral("L'écran 7 n'existe pas: l'écran 1 a été capturé."));
  capture.ecranSaisi = 0;
  EXPECT_EQ(avisEcranRemplace(0, capture), std::nullopt);
}

// The settings ask for a copy and would open no editor; the flag takes precedence over them.
TEST_F(ServiceCaptureTest, ToujoursEditerOuvreLEditeurMalgreLesReglages) {
  serveur_.repondre("GET", "/api/reglages", 200, R"({"apres_capture":"copier"})");
  service_.toujoursEditer = true;
  Tache<void> zone = service_.capturerZone();
  EXPECT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 2; }, 5000));
  fermerPage(QRectF(150, 150, 700, 450));
  fermerPage();
  attendre(zone);
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{8});
}

TEST_F(ServiceCaptureTest, FenetreChoisiePuisCapturee) {
  // Called before the local variable `capture` is declared, as that name hides the helper for the
  // rest of the test.
  serveur_.repondre("POST", "/api/captures", 201, capture(9, "fenetre"));
  fenetre_.visible_ = false;
  Tache<void> capture = service_.capturerFenetre();
  // The promise exists once the workflow has asked for the list, so the choice cannot be given
  // before this wait ends.
  ASSERT_TRUE(QTest::qWaitFor([&] { return choixFenetre_.has_value(); }, 5000));
  EXPECT_TRUE(fenetre_.visible()) << "le sélecteur s'ouvre sur la fenêtre";
  Fenetre choisie;
  choisie.id = 4242;
  choixFenetre_->tenir(ChoixFenetre{choisie});
  // The list is a plain callback here and adds no page to the stack, so the page closed is the
  // editor.
  fermerPage();
  attendre(capture);
  EXPECT_EQ(corpsCapture()["mode"], "fenetre");
  EXPECT_EQ(corpsCapture()["fenetre"], 4242);
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
}

// "Cliquer sur la fenêtre": the frozen desktop of the display under the pointer, the windows
// over it; Escape goes back to the list, a click captures the window clicked by its id, and the
// temporary grab is deleted either way.
TEST_F(ServiceCaptureTest, FenetreCliqueeSurLeBureau) {
  serveur_.repondre("POST", "/api/captures", 201,
                    R"({"id":7,"uuid":"u7","mode":"plein","largeur":1920,"hauteur":1080,"ephemere":true})");
  serveur_.repondre("GET", "/api/fenetres", 200,
                    R"({"fenetres":[{"id":41,"gauche":1920,"haut":0,"largeur":1920,"hauteur":1080,"empilement":1},)"
                    R"({"id":42,"gauche":2020,"haut":100,"largeur":300,"hauteur":200,"empilement":0}]})");
  Tache<void> prise = service_.capturerFenetre();
  for (const bool echap : {true, false}) {
    // The first pass waits for the first list and the second for the one reopened after Escape.
    // Answering earlier would complete the promise of the previous list again.
    ASSERT_TRUE(QTest::qWaitFor([&] { return listesFenetres_ == (echap ? 1 : 2); }, 5000));
    fenetresZone_.reset();
    // A choice holding no window asks to click on the desktop; it differs from std::nullopt, which
    // cancels the capture.
    choixFenetre_->tenir(ChoixFenetre{});
    ASSERT_TRUE(QTest::qWaitFor([&] { return fenetresZone_.has_value(); }, 5000));
    ASSERT_TRUE(optionsZone_);
    EXPECT_TRUE(optionsZone_->cliquerFenetre);
    // Window 42 has rank 0 and comes first, at x 2020 - 1920 = 100. Window 41 covers the display
    // and fills the picture.
    EXPECT_EQ(fenetresZone_, (std::vector<QRect>{QRect(100, 100, 300, 200), QRect(0, 0, 1920, 1080)}));
    EXPECT_TRUE(fenetre_.actions.contains("plein écran"));
    if (echap) {
      fermerPage();
      continue;
    }
    // By now the second temporary grab has had its answer, so this one goes to the next request,
    // the capture of the clicked window.
    serveur_.repondre("POST", "/api/captures", 201, capture(9, "fenetre"));
    // The selector answers with a rectangle in the picture, not with a window; this one is the
    // outline of window 42, and the service turns it back into that id.
    fermerPage(QRectF(100, 100, 300, 200));
  }
  fermerPage();  // the editor
  attendre(prise);
  EXPECT_EQ(listesFenetres_, 2) << "Échap revient à la liste";
  EXPECT_EQ(corpsCapture()["mode"], "plein");
  const auto posts = [&] {
    std::vector<Json> corps;
    for (const auto& r : serveur_.requetes())
      if (r.methode == "POST" && r.chemin == "/api/captures") corps.push_back(Json::parse(r.corps));
    return corps;
  }();
  // One temporary grab for each of the two passes, then the window capture. Escape discards the
  // first grab, and a new one is made when the user comes back to the desktop.
  ASSERT_EQ(posts.size(), 3u);
  EXPECT_EQ(posts[0]["ephemere"], true);
  EXPECT_EQ(posts[0]["ecran"], 2) << "l'écran sous le pointeur";
  EXPECT_EQ(posts[2]["mode"], "fenetre");
  EXPECT_EQ(posts[2]["fenetre"], 42) << "la plus haute sous le clic";
  // Both grabs got id 7 from the server's fixed answer, so the same path appears twice, once per
  // grab.
  EXPECT_EQ(chemins("DELETE"), (std::vector<std::string>{"/api/captures/7", "/api/captures/7"}));
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
  EXPECT_FALSE(service_.occupe());
}

// The desktop's own dialog chooses: the engine is asked for it, with no window id.
TEST_F(ServiceCaptureTest, FenetreChoisieDansLeBureau) {
  serveur_.repondre("POST", "/api/captures", 201, capture(9, "plein"));
  Tache<void> capture = service_.capturerFenetre();
  ASSERT_TRUE(QTest::qWaitFor([&] { return choixFenetre_.has_value(); }, 5000));
  Fenetre bureau;
  // This reserved id is not sent to the engine: it becomes the `bureau` flag, and the body must
  // then hold no `fenetre` field.
  bureau.id = ID_FENETRE_CHOISIE_DANS_LE_BUREAU;
  choixFenetre_->tenir(ChoixFenetre{bureau});
  fermerPage();
  attendre(capture);
  EXPECT_EQ(corpsCapture()["mode"], "fenetre");
  EXPECT_EQ(corpsCapture()["bureau"], true);
  EXPECT_FALSE(corpsCapture().contains("fenetre"));
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
}

TEST_F(ServiceCaptureTest, FenetreAnnuleeNeCaptureRien) {
  Tache<void> capture = service_.capturerFenetre();
  ASSERT_TRUE(QTest::qWaitFor([&] { return choixFenetre_.has_value(); }, 5000));
  // No choice at all ends the workflow before anything is grabbed, so there is no temporary
  // capture to delete either.
  choixFenetre_->tenir(std::nullopt);
  attendre(capture);
  EXPECT_TRUE(chemins("POST").empty());
  EXPECT_EQ(navigateur_.notificationAffichee(), "");
  EXPECT_FALSE(service_.occupe());
}

// With no page stack the window workflow ends without a grab, while the area workflow makes its
// grab before it finds that no selector can open. The single deletion is therefore that of the
// area.
TEST_F(ServiceCaptureTest, SansPileRienNeSAffiche) {
  navigateurCle().attacher(nullptr);
  attendre(service_.capturerFenetre());
  Tache<void> zone = service_.capturerZone();
  attendre(zone);
  EXPECT_EQ(chemins("DELETE"), std::vector<std::string>{"/api/captures/7"}) << "sans sélecteur, pas de zone";
  EXPECT_EQ(navigateur_.profondeur(), 1);
}

TEST_F(ServiceCaptureTest, CopierDerniere) {
  const struct {
    const char* cas;
    int statut;
    const char* reponse;
    const char* notification;
  } cas[] = {
      {"bibliothèque vide", 404, R"({"erreur":"Aucune capture."})", "Aucune capture dans l'historique."},
      {"copiée", 200, R"({"id":8,"uuid":"u8"})", ""},
  };
  for (const auto& c : cas) {
    serveur_.repondre("GET", "/api/captures/derniere", c.statut, c.reponse);
    fenetre_.visible_ = false;
    navigateur_.effacerNotifications();
    attendre(service_.copierDerniere());
    EXPECT_EQ(navigateur_.notificationAffichee(), c.notification) << c.cas;
    // An expected message and a visible window go together: the empty library has something to say
    // and brings the window up, the successful copy stays silent and hidden.
    EXPECT_EQ(fenetre_.visible(), *c.notification != '\0') << c.cas;
  }
  // The answer naming capture 8 as the latest is still in force from the last case, so the failure
  // now comes from the copy itself.
  serveur_.repondre("POST", "/api/captures/8/presse-papiers", 500, R"({"erreur":"Aucun outil de presse-papiers."})");
  attendre(service_.copierDerniere());
  EXPECT_EQ(navigateur_.notificationAffichee(), "Copie impossible: Aucun outil de presse-papiers.");
  // The desktop serves the clipboard only to a focused window, and none of ours has the
  // focus: hidden, the window stays so and showing it is offered; visible, its one
  // sentence too.
  serveur_.repondre("POST", "/api/captures/8/presse-papiers", 500,
                    R"({"erreur":"wl-copy a échoué: x","presse_papiers_indisponible":true})");
  serveur_.repondre("GET", "/api/captures/8/image", 200, png({2, 2}), "image/png");
  int offres = 0;
  // The button's action is ignored, so the copy is not completed here; what counts is that the
  // offer is made once per call.
  service_.copieParLaFenetre.offrir = [&](const QString& message, const QString&, std::function<void()>) {
    EXPECT_EQ(message, MESSAGE_COPIE_A_AFFICHER);
    ++offres;
  };
  for (const bool visible : {false, true}) {
    navigateur_.effacerNotifications();
    fenetre_.visible_ = visible;
    attendre(service_.copierDerniere());
    EXPECT_EQ(fenetre_.visible(), visible);
    // A hidden window gets no message of its own, since the offer already carries the sentence; a
    // visible one shows it as well.
    EXPECT_EQ(navigateur_.notificationAffichee(), visible ? MESSAGE_COPIE_A_AFFICHER : QString());
  }
  EXPECT_EQ(offres, 2);
}

// The text of an area: read on the temporary capture, which is then deleted; nothing is
// cropped or stored, the text goes to the clipboard, the notice does not raise the window.
TEST_F(ServiceCaptureTest, TexteDUneZoneAuPressePapiers) {
  const struct {
    const char* cas;
    bool visibleAvant;
    const char* texte;
    const char* annonce;
  } cas[] = {
      {"depuis la galerie", true, "Bonjour le monde", "Texte copié: « Bonjour le monde »"},
      {"depuis un raccourci", false, "Bonjour le monde", "Texte copié: « Bonjour le monde »"},
      {"rien à lire", true, "", "Aucun texte détecté dans cette zone."},
  };
  for (const auto& c : cas) {
    SCOPED_TRACE(c.cas);
    navigateur_.effacerNotifications();
    // A known text put there first shows that an empty reading leaves the clipboard alone instead
    // of clearing it.
    QGuiApplication::clipboard()->setText(QStringLiteral("avant"));
    serveur_.repondre("POST", "/api/captures/7/ocr", 200,
                      Json{{"disponible", true}, {"texte", c.texte}, {"message", ""}}.dump());
    std::vector<QString> horsFenetre;
    service_.notifierHorsFenetre = [&](const QString& message) { horsFenetre.push_back(message); };
    fenetre_.visible_ = c.visibleAvant;
    // The server keeps the requests of the earlier cases, so the ones of this case start at this
    // index.
    const std::size_t avant = serveur_.requetes().size();
    Tache<void> texte = service_.copierTexteZone();
    // The selection is rounded as for a crop: x 10.5 gives 11 and the width 110 - 10.5 = 99.5
    // gives 100, while y 20 and the height 50 are already whole.
    fermerPage(QRectF(QPointF(10.5, 20), QPointF(110, 70)));
    attendre(texte);

    std::vector<std::string> appels;
    Json corps;
    const auto requetes = serveur_.requetes();
    for (std::size_t i = avant; i < requetes.size(); ++i) {
      const auto& r = requetes[i];
      appels.push_back(r.methode + " " + r.chemin);
      if (r.chemin == "/api/captures/7/ocr") corps = Json::parse(r.corps);
    }
    // The same selection as an area capture's: its settings read while the window hides.
    EXPECT_EQ(appels, (std::vector<std::string>{"GET /api/ecrans", "GET /api/reglages", "POST /api/captures",
                                                "GET /api/captures/7/image", "POST /api/captures/7/ocr",
                                                "DELETE /api/captures/7"}));
    EXPECT_EQ(corps, (Json{{"x", 11}, {"y", 20}, {"largeur", 100}, {"hauteur", 50}}));
    EXPECT_EQ(QGuiApplication::clipboard()->text(), *c.texte ? QString::fromUtf8(c.texte) : QStringLiteral("avant"));
    EXPECT_EQ(fenetre_.visible(), c.visibleAvant);
    const QString annonce = QString::fromUtf8(c.annonce);
    // A visible window shows the announcement itself; for a hidden one it goes through the
    // callback, so the window can stay hidden.
    if (c.visibleAvant) {
      EXPECT_EQ(navigateur_.notificationAffichee(), annonce);
      EXPECT_TRUE(horsFenetre.empty());
    } else {
      EXPECT_EQ(horsFenetre, std::vector<QString>{annonce});
    }
    EXPECT_TRUE(editeurs_.empty());
    EXPECT_FALSE(service_.occupe());
  }
}

// The request succeeds but says that reading is not available, so its message is shown as it is.
// The window is brought up for it, and the temporary capture is deleted all the same.
TEST_F(ServiceCaptureTest, TexteDUneZoneSansTesseractLeDit) {
  serveur_.repondre("POST", "/api/captures/7/ocr", 200,
                    R"({"disponible":false,"texte":"","message":"Tesseract n'est pas installé."})");
  fenetre_.visible_ = false;
  Tache<void> texte = service_.copierTexteZone();
  fermerPage(QRectF(0, 0, 50, 50));
  attendre(texte);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Tesseract n'est pas installé.");
  EXPECT_TRUE(fenetre_.visible()) << "ce qu'il faut faire se lit dans la fenêtre";
  EXPECT_EQ(chemins("DELETE"), std::vector<std::string>{"/api/captures/7"});
}

// Line breaks and runs of spaces become one space, so the notice stays on one line. A text of 70
// letters is cut to its first 60, followed by an ellipsis.
TEST(AnnonceTexteCopie, PremiersMotsSeulement) {
  EXPECT_EQ(annonceTexteCopie(QStringLiteral("Un\n  deux")), QStringLiteral("Texte copié: « Un deux »"));
  const QString long_ = QString(70, QLatin1Char('a'));
  EXPECT_EQ(annonceTexteCopie(long_), QStringLiteral("Texte copié: « ") + QString(60, QLatin1Char('a')) +
                                          QStringLiteral("… »"));
}

// The size is rounded from its own value and not from the rounded edges: in the last case the
// height 7.1 - 2.6 = 4.5 gives 5, while the edges rounded to 3 and 7 would give 4.
TEST(LigneZone, ArrondiLoinDeZero) {
  const struct {
    QRectF zone;
    const char* ligne;
  } cas[] = {
      {QRectF(QPointF(150, 150), QPointF(850, 600)), "capture zone: 700x450 à 150,150"},
      {QRectF(QPointF(0.5, 1.5), QPointF(10.5, 4)), "capture zone: 10x3 à 1,2"},
      {QRectF(QPointF(2.4, 2.6), QPointF(6.9, 7.1)), "capture zone: 5x5 à 2,3"},
  };
  for (const auto& c : cas) EXPECT_EQ(ligneZone(c.zone), QString::fromUtf8(c.ligne));
  // Halves move away from zero on both sides: -0.5 gives -1 rather than 0, just as 2.5 gives 3.
  EXPECT_EQ(arrondi(-0.5), -1);
  EXPECT_EQ(arrondi(2.5), 3);
}

}  // namespace
}  // namespace quillax
