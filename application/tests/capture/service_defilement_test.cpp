// The scrolling capture's workflow against a stand-in engine, a window that only remembers
// what was done to it and a control bar the test drives; the real engine scrolling real
// windows is in the engine's x11 tests.
#include <gtest/gtest.h>

#include <QLabel>
#include <QTest>
#include <atomic>
#include <memory>

#include "capture/service_capture.hpp"
#include "navigation/navigateur.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/fausse_fenetre.hpp"
#include "support/horloge_simulee.hpp"
#include "support/serveur_test.hpp"

namespace quillax {
namespace {

using test::attendre;

// Scripts the HTTP replies of a scrolling capture, then reads back which requests were sent and in
// what order. Each test starts the coroutine, answers the selector through fermerPage, closes the
// editor too when one is expected, and awaits the task last: awaiting earlier would leave an open
// page without its answer. The service destroys its control bar, so the bar writes into an
// EtatBarre owned by the fixture, which a test can fill in beforehand and read afterwards. The
// replies set in SetUp describe a page that ends at its first step; tests replace just the ones
// they need to change.
const std::string DEUX_ECRANS =
    R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":3840,"hauteur":1080},)"
    R"({"id":1,"gauche":0,"haut":0,"largeur":1920,"hauteur":1080,"principal":true},)"
    R"({"id":2,"gauche":1920,"haut":0,"largeur":1920,"hauteur":1080}],"ecran_souris":2})";
// The temporary full-screen capture taken for the selection. It is deleted by its id 7 once its
// image has been fetched, before any scrolling starts; PAGE, id 9, is the one the editor must
// receive.
const std::string FOND = R"({"id":7,"uuid":"u7","mode":"plein","largeur":1920,"hauteur":1080,"ephemere":true})";
const std::string PAGE = R"({"id":9,"uuid":"u9","mode":"defilement","largeur":500,"hauteur":5000})";

// What the control bar was told, and the choice the test makes for the user.
struct EtatBarre {
  // Stays empty until montrer is called, which is how a test sees that the bar was never shown.
  std::optional<QRect> zone;
  std::optional<bool> automatique;  // as the service told the bar
  bool manuel = false;              // the user's choice on the bar
  std::vector<int> hauteurs;
  bool detruite = false;
  // Taken once the bar has shown this many steps.
  std::optional<std::pair<std::size_t, BarreDefilement::Choix>> choixApres;
};

// Holds a reference and no state of its own, because the bar is gone by the time the test checks
// the results; the destructor leaves a flag behind as proof.
class BarreTest : public BarreDefilement {
 public:
  explicit BarreTest(EtatBarre& etat) : etat_(etat) {}
  ~BarreTest() override { etat_.detruite = true; }
  void montrer(const QRect& zone, bool automatique) override {
    etat_.zone = zone;
    etat_.automatique = automatique;
  }
  void avancer(int hauteur, const QImage&) override { etat_.hauteurs.push_back(hauteur); }
  bool manuel() const override { return etat_.manuel; }
  // The choice depends on the number of heights received, not on time: with {2, annuler} it
  // answers aucun after zero or one step and annuler from the second on.
  Choix choix() const override {
    if (etat_.choixApres && etat_.hauteurs.size() >= etat_.choixApres->first) return etat_.choixApres->second;
    return Choix::aucun;
  }

 private:
  EtatBarre& etat_;
};

// Builds the progress reply shared by the start and step routes. With fin true the scrolling ends;
// with false the service goes on asking for steps until the bar gives a choice.
std::string avancement(int hauteur, bool fin, const char* message = "") {
  return Json{{"session", "0123456789abcdef0123456789abcdef"}, {"hauteur", hauteur}, {"prises", 3},
              {"fin", fin}, {"message", message}}
      .dump();
}

class ServiceDefilementTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(env_.donnees());
    navigateurCle().attacher(&navigateur_);
    serveur_.repondre("GET", "/api/ecrans", 200, DEUX_ECRANS);
    serveur_.repondre("GET", "/api/reglages", 200, R"({"apres_capture":"editeur"})");
    serveur_.repondre("POST", "/api/captures", 201, FOND);
    serveur_.repondre("GET", "/api/captures/7/image", 200, "PNG", "image/png");
    serveur_.repondre("DELETE", "/api/captures/7", 200, R"({"ok":true})");
    // The session starts with 1080 pixels gathered, so a step has to report more than that to
    // count as growth.
    serveur_.repondre("POST", "/api/defilement", 201, avancement(1080, false));
    // One step reaches the end of the page. A test that needs several sets its own reply for the
    // same route, which replaces this one.
    serveur_.repondre("POST", "/api/defilement/etape", 200, avancement(5000, true));
    serveur_.repondre("POST", "/api/defilement/apercu", 200, "PNG", "image/png");
    serveur_.repondre("POST", "/api/defilement/terminer", 201,
                      R"({"capture":)" + PAGE + R"(,"message":""})");
    serveur_.repondre("POST", "/api/defilement/annuler", 200, R"({"ok":true})");
  }
  // Detached here because navigateur_ dies with the fixture, and the key must not keep a pointer
  // to it.
  void TearDown() override { navigateurCle().attacher(nullptr); }

  // Plain labels take the place of the selector and the editor, since the tests answer the pages
  // themselves. The editor's factory records the capture's id, the trace used to check what was
  // opened.
  EcransCapture ecrans() {
    return {[](QByteArray, OptionsZone) { return new QLabel(QStringLiteral("sélecteur")); },
            [](QWidget*, std::vector<QRect>) {},
            [](ApiQuillax&, QWidget*) -> Tache<std::optional<ChoixFenetre>> { co_return std::nullopt; },
            [this](const Capture& c, ApiQuillax&) {
              editeurs_.push_back(c.id);
              return new QLabel(QStringLiteral("éditeur"));
            },
            [this] { return std::make_unique<BarreTest>(barre_); }};
  }
  // Depth 2 is the root plus one opened page, so this waits up to five seconds for a page before
  // answering it. An empty reponse is a page closed without an answer: a cancelled selection, or
  // an editor simply closed. If the wait fails, ASSERT leaves this helper but the calling test
  // goes on.
  void fermerPage(std::any reponse = {}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 2; }, 5000));
    navigateur_.fermer(navigateur_.pageCourante(), std::move(reponse));
  }
  std::vector<std::string> chemins() const {
    std::vector<std::string> vus;
    for (const auto& r : serveur_.requetes()) vus.push_back(r.methode + " " + r.chemin);
    return vus;
  }
  // Takes the first request whose path matches exactly, so "/api/defilement" does not pick up a
  // step. Without a match the result is a null JSON value, and the comparison in the test fails.
  Json corps(const std::string& chemin) const {
    for (const auto& r : serveur_.requetes())
      if (r.chemin == chemin) return Json::parse(r.corps);
    return Json();
  }

  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  test::FausseFenetre fenetre_;
  test::HorlogeSimulee horloge_;
  Navigateur navigateur_{new QLabel(QStringLiteral("racine"))};
  EtatBarre barre_;
  // Declared after the objects it is given: members are built in order and destroyed in reverse,
  // so the service goes before them.
  ServiceCapture service_{api_, fenetre_, horloge_, ecrans()};
  std::vector<std::int64_t> editeurs_;
};

TEST_F(ServiceDefilementTest, ZoneChoisieDefileeJusquAuBoutPuisEditee) {
  Tache<void> defilement = service_.capturerDefilement();
  // The corners are relative to the display under the mouse: 600 - 100 by 450 - 50 gives an area
  // of 500 x 400, and its left edge becomes 1920 + 100 = 2020.
  fermerPage(QRectF(QPointF(100, 50), QPointF(600, 450)));
  fermerPage();  // the editor
  attendre(defilement);

  // The area in the desktop's pixels: display 2 starts at x 1920.
  EXPECT_EQ(corps("/api/defilement"),
            (Json{{"gauche", 2020}, {"haut", 50}, {"largeur", 500}, {"hauteur", 400}, {"mode", "automatique"}}));
  EXPECT_EQ(corps("/api/defilement/etape")["mode"], "automatique");
  EXPECT_EQ(barre_.automatique, true) << "sous X11 le moteur peut faire défiler";
  EXPECT_EQ(corps("/api/captures")["ephemere"], true);
  // The settings are read for the selector while the window hides.
  EXPECT_EQ(chemins(), (std::vector<std::string>{"GET /api/ecrans", "GET /api/reglages", "POST /api/captures",
                                                 "GET /api/captures/7/image", "DELETE /api/captures/7",
                                                 "POST /api/defilement",
                                                 "POST /api/defilement/etape", "POST /api/defilement/apercu",
                                                 "POST /api/defilement/terminer", "GET /api/reglages"}));
  EXPECT_EQ(barre_.zone, QRect(2020, 50, 500, 400)) << "la barre se place à côté de la zone";
  // The 1080 of the start reply is not passed to the bar; it hears of heights reported by steps.
  EXPECT_EQ(barre_.hauteurs, std::vector<int>{5000});
  EXPECT_TRUE(barre_.detruite);
  // Hidden for the selection's picture, full screen for the selector, hidden again while the
  // page scrolls, then shown with the editor.
  EXPECT_EQ(fenetre_.actions, (QStringList{"cacher", "plein écran", "montrer", "fin plein écran", "cacher", "montrer"}));
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
  EXPECT_EQ(navigateur_.notificationAffichee(), "");
  EXPECT_FALSE(service_.occupe());
}

// "Annuler" (or Escape) at any step drops the session: nothing is stored.
TEST_F(ServiceDefilementTest, AnnulerEnCoursDeRouteNeGardeRien) {
  serveur_.repondre("POST", "/api/defilement/etape", 200, avancement(2000, false));
  // The steps never report the end here, so the bar's choice after two of them is what stops the
  // loop. No editor opens afterwards, hence the single fermerPage.
  barre_.choixApres = {{2, BarreDefilement::Choix::annuler}};
  Tache<void> defilement = service_.capturerDefilement();
  fermerPage(QRectF(QPointF(100, 50), QPointF(600, 450)));
  attendre(defilement);
  const auto vus = chemins();
  EXPECT_EQ(std::count(vus.begin(), vus.end(), "POST /api/defilement/etape"), 2);
  EXPECT_EQ(vus.back(), "POST /api/defilement/annuler");
  EXPECT_EQ(corps("/api/defilement/annuler")["session"], "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(std::count(vus.begin(), vus.end(), "POST /api/defilement/terminer"), 0);
  EXPECT_TRUE(editeurs_.empty());
  EXPECT_TRUE(fenetre_.visible()) << "la fenêtre revient comme elle était";
  EXPECT_FALSE(service_.occupe());
}

// The user scrolls: every step says so, and the thumbnail is asked only when the page grew.
TEST_F(ServiceDefilementTest, DefilementManuelChoisiSurLaBarre) {
  barre_.manuel = true;
  // The handler runs on a thread of the HTTP server, hence the atomic counter.
  std::atomic<int> etapes = 0;
  serveur_.definir("POST", "/api/defilement/etape", [&](const httplib::Request&, httplib::Response& r) {
    // The index is held at 4, so a sixth request would get 2100 again and not read past the array.
    const int hauteurs[] = {1080, 1500, 1500, 1500, 2100};
    r.set_content(avancement(hauteurs[std::min(etapes++, 4)], false), "application/json");
  });
  barre_.choixApres = {{5, BarreDefilement::Choix::terminer}};
  Tache<void> defilement = service_.capturerDefilement();
  fermerPage(QRectF(QPointF(100, 50), QPointF(600, 450)));
  fermerPage();
  attendre(defilement);
  EXPECT_EQ(barre_.hauteurs, (std::vector<int>{1080, 1500, 1500, 1500, 2100}));
  const auto vus = chemins();
  // Five steps give two thumbnails: 1080 equals the start height, 1500 is growth, its two repeats
  // are not, and 2100 is growth again.
  EXPECT_EQ(std::count(vus.begin(), vus.end(), "POST /api/defilement/apercu"), 2);
  int manuelles = 0;
  for (const auto& r : serveur_.requetes())
    if (r.chemin == "/api/defilement/etape") manuelles += Json::parse(r.corps)["mode"] == "manuel";
  EXPECT_EQ(manuelles, 5);
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
}

// "Terminer" keeps the page gathered so far.
TEST_F(ServiceDefilementTest, TerminerAvantLaFinGardeLaPage) {
  serveur_.repondre("POST", "/api/defilement/etape", 200, avancement(2000, false));
  // Chosen after one step that still says fin is false, so the session is finished because of the
  // bar and not because the page ended.
  barre_.choixApres = {{1, BarreDefilement::Choix::terminer}};
  Tache<void> defilement = service_.capturerDefilement();
  fermerPage(QRectF(QPointF(100, 50), QPointF(600, 450)));
  fermerPage();
  attendre(defilement);
  const auto vus = chemins();
  EXPECT_EQ(std::count(vus.begin(), vus.end(), "POST /api/defilement/etape"), 1);
  EXPECT_EQ(std::count(vus.begin(), vus.end(), "POST /api/defilement/terminer"), 1);
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
}

// A page that stopped early says why; the capture still opens.
TEST_F(ServiceDefilementTest, ArretPrecoceAnnonceSaRaison) {
  // The capture is the same as in SetUp; the message beside it is what must reach the
  // notification.
  serveur_.repondre("POST", "/api/defilement/terminer", 201,
                    R"({"capture":)" + PAGE + R"(,"message":"La page se répète à cet endroit."})");
  Tache<void> defilement = service_.capturerDefilement();
  fermerPage(QRectF(QPointF(100, 50), QPointF(600, 450)));
  fermerPage();
  attendre(defilement);
  EXPECT_EQ(navigateur_.notificationAffichee(), "La page se répète à cet endroit.");
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
}

// An engine that fails or goes away mid-session ends it with its sentence, the window back.
TEST_F(ServiceDefilementTest, EchecDuMoteurEnCoursDeRoute) {
  serveur_.repondre("POST", "/api/defilement/etape", 404,
                    R"({"erreur":"Session de défilement introuvable (terminée ou annulée). Recommencez la capture."})");
  // Starting hidden sets this apart from a cancelled selection, where the window stays hidden:
  // after a failure it must end up visible, with the sentence shown.
  fenetre_.visible_ = false;
  Tache<void> defilement = service_.capturerDefilement();
  fermerPage(QRectF(QPointF(100, 50), QPointF(600, 450)));
  attendre(defilement);
  EXPECT_EQ(navigateur_.notificationAffichee(),
            "Session de défilement introuvable (terminée ou annulée). Recommencez la capture.");
  EXPECT_TRUE(fenetre_.visible());
  EXPECT_TRUE(barre_.detruite);
  // The session is cancelled on the engine even though the engine has just answered that it does
  // not know it.
  EXPECT_EQ(chemins().back(), "POST /api/defilement/annuler");
  EXPECT_FALSE(service_.occupe());
}

TEST_F(ServiceDefilementTest, SelectionAnnuleeNeLanceRien) {
  fenetre_.visible_ = false;
  Tache<void> defilement = service_.capturerDefilement();
  fermerPage();
  attendre(defilement);
  // The temporary picture's deletion is the last request, so no scrolling session was opened.
  EXPECT_EQ(chemins().back(), "DELETE /api/captures/7");
  EXPECT_FALSE(barre_.zone.has_value());
  EXPECT_FALSE(fenetre_.visible()) << "une capture lancée depuis le tray y retourne";
  EXPECT_FALSE(service_.occupe());
}

}  // namespace
}  // namespace quillax
