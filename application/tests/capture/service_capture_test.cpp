// The capture workflows' logic against a stand-in engine and a window that only remembers
// what was done to it; the real engine, windows and displays are in the x11 tests.
#include <gtest/gtest.h>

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

std::string capture(int id, const char* mode) {
  return QStringLiteral(R"({"id":%1,"uuid":"u%1","mode":"%2","largeur":800,"hauteur":600})")
      .arg(id)
      .arg(mode)
      .toStdString();
}

const std::string DEUX_ECRANS =
    R"({"ecrans":[{"id":0,"gauche":0,"haut":0,"largeur":3840,"hauteur":1080},)"
    R"({"id":1,"gauche":0,"haut":0,"largeur":1920,"hauteur":1080,"principal":true},)"
    R"({"id":2,"gauche":1920,"haut":0,"largeur":1920,"hauteur":1080}],"ecran_souris":2})";

class ServiceCaptureTest : public testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(env_.donnees());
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
  void TearDown() override { navigateurCle().attacher(nullptr); }

  EcransCapture ecrans() {
    return {[this](QByteArray image) {
              imageRecue_ = image;
              return new QLabel(QStringLiteral("sélecteur"));
            },
            [this](ApiQuillax&, QWidget*) {
              Promesse<std::optional<Fenetre>> choix;
              choixFenetre_ = choix;
              return choix.tache();
            },
            [this](const Capture& c, ApiQuillax&) {
              editeurs_.push_back(c.id);
              return new QLabel(QStringLiteral("éditeur"));
            }};
  }
  // Waits for a screen on top of the stack other than the root, and closes it with `reponse`.
  void fermerPage(std::any reponse = {}) {
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 2; }, 5000));
    navigateur_.fermer(navigateur_.pageCourante(), std::move(reponse));
  }
  std::vector<std::string> chemins(const std::string& methode) const {
    std::vector<std::string> vus;
    for (const auto& r : serveur_.requetes())
      if (r.methode == methode) vus.push_back(r.chemin);
    return vus;
  }
  Json corpsCapture() const {
    for (const auto& r : serveur_.requetes())
      if (r.methode == "POST" && r.chemin == "/api/captures") return Json::parse(r.corps);
    return Json();
  }

  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
  test::FausseFenetre fenetre_;
  test::HorlogeSimulee horloge_;
  Navigateur navigateur_{new QLabel(QStringLiteral("racine"))};
  ServiceCapture service_{api_, fenetre_, horloge_, ecrans()};
  QByteArray imageRecue_;
  std::optional<Promesse<std::optional<Fenetre>>> choixFenetre_;
  std::vector<std::int64_t> editeurs_;
};

TEST_F(ServiceCaptureTest, ZoneDeplaceLaFenetreRecadreEtOuvreLEditeur) {
  const int avant = captureAjoutee().valeur();
  const QDateTime debut = horloge_.maintenant();
  Tache<void> zone = service_.capturerZone();
  fermerPage(QRectF(QPointF(150.5, 149.5), QPointF(850.25, 600)));
  fermerPage();  // the editor
  attendre(zone);

  const Json corps = corpsCapture();
  EXPECT_EQ(corps["mode"], "plein");
  EXPECT_EQ(corps["ecran"], 2) << "l'écran sous le pointeur";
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
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{8});
  EXPECT_EQ(captureAjoutee().valeur(), avant + 2) << "à l'ouverture de l'éditeur puis à sa fermeture";
  EXPECT_TRUE(chemins("DELETE").empty());
  EXPECT_EQ(chemins("GET"), (std::vector<std::string>{"/api/ecrans", "/api/captures/7/image", "/api/reglages"}))
      << "une seule liste des écrans pour le choix et les bornes";
  EXPECT_FALSE(service_.occupe());
}

TEST_F(ServiceCaptureTest, ZoneAnnuleeSupprimeLaCaptureTemporaire) {
  Tache<void> zone = service_.capturerZone();
  fermerPage();
  attendre(zone);
  EXPECT_EQ(chemins("DELETE"), std::vector<std::string>{"/api/captures/7"});
  EXPECT_TRUE(editeurs_.empty());
  EXPECT_EQ(navigateur_.notificationAffichee(), "") << "une annulation n'a rien à dire";
  EXPECT_TRUE(fenetre_.visible());
  QFile journalApp(QString::fromStdString((env_.donnees() / "app.log").string()));
  ASSERT_TRUE(journalApp.open(QIODevice::ReadOnly));
  const QString lignes = QString::fromUtf8(journalApp.readAll());
  EXPECT_TRUE(lignes.contains("capture zone: début"));
  EXPECT_TRUE(lignes.contains("capture zone: annulée"));
}

// Escape leaves the window as the user had it: a capture started from the tray must not
// bring the window up.
TEST_F(ServiceCaptureTest, ZoneAnnuleeRendLaFenetreCommeElleEtait) {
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
  EXPECT_TRUE(service_.occupe());
  for (Tache<void> autre : {service_.capturerZone(), service_.capturerPlein(), service_.capturerFenetre()})
    EXPECT_TRUE(autre.terminee());
  fermerPage();
  attendre(zone);
  EXPECT_EQ(chemins("POST"), std::vector<std::string>{"/api/captures"}) << "une seule capture";
  EXPECT_FALSE(service_.occupe());
}


// Editing is not part of the workflow: a capture asked over an open editor runs, its editor
// goes on top, and leaving it goes back to the first one.
TEST_F(ServiceCaptureTest, UneCapturePendantLEditeurSOuvreParDessus) {
  Tache<void> premiere = service_.capturerPlein();
  ASSERT_TRUE(QTest::qWaitFor([&] { return editeurs_.size() == 1; }, 5000));
  QWidget* editeurUn = navigateur_.pageCourante();
  EXPECT_FALSE(service_.occupe()) << "l'éditeur ouvert ne retient pas les captures";
  EXPECT_FALSE(premiere.terminee()) << "la première attend la fermeture de son éditeur";

  Tache<void> zone = service_.capturerZone();
  EXPECT_TRUE(service_.occupe());
  EXPECT_TRUE(service_.capturerPlein().terminee()) << "pendant la sélection, une autre demande est écartée";
  ASSERT_TRUE(QTest::qWaitFor([&] { return navigateur_.profondeur() == 3; }, 5000)) << "le sélecteur par-dessus";
  navigateur_.fermer(navigateur_.pageCourante(), QRectF(10, 10, 100, 50));
  ASSERT_TRUE(QTest::qWaitFor([&] { return editeurs_.size() == 2; }, 5000));
  EXPECT_EQ(editeurs_, (std::vector<std::int64_t>{7, 8}));
  EXPECT_EQ(navigateur_.profondeur(), 3) << "les deux éditeurs empilés";

  const int avant = captureAjoutee().valeur();
  navigateur_.fermer(navigateur_.pageCourante());
  attendre(zone);
  EXPECT_EQ(navigateur_.pageCourante(), editeurUn) << "retour au premier éditeur";
  EXPECT_EQ(captureAjoutee().valeur(), avant + 1) << "la galerie se rafraîchit à la fermeture";
  EXPECT_FALSE(premiere.terminee());
  navigateur_.fermer(editeurUn);
  attendre(premiere);
  EXPECT_FALSE(service_.occupe());
}
TEST_F(ServiceCaptureTest, ErreurDuMoteurPendantLaZone) {
  serveur_.repondre("GET", "/api/captures/7/image", 404, R"({"erreur":"Capture introuvable."})");
  fenetre_.visible_ = false;
  Tache<void> zone = service_.capturerZone();
  attendre(zone);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Image indisponible (404).");
  EXPECT_EQ(chemins("DELETE"), std::vector<std::string>{"/api/captures/7"}) << "la capture temporaire part";
  EXPECT_TRUE(fenetre_.visible()) << "la fenêtre revient pour montrer l'erreur";
  EXPECT_FALSE(service_.occupe());
}

TEST_F(ServiceCaptureTest, PleinSansMoteurDemandeLEcranUn) {
  serveur_.repondre("GET", "/api/ecrans", 500, R"({"erreur":"panne"})");
  serveur_.repondre("POST", "/api/captures", 409, R"({"erreur":"Écran introuvable."})");
  attendre(service_.capturerPlein());
  EXPECT_EQ(corpsCapture()["ecran"], 1);
  EXPECT_EQ(corpsCapture()["ephemere"], false);
  EXPECT_EQ(navigateur_.notificationAffichee(), "Écran introuvable.");
}

TEST_F(ServiceCaptureTest, AutreEchecAnnonceCaptureImpossible) {
  serveur_.repondre("POST", "/api/captures", 201, R"({"id":"pas un nombre"})");
  fenetre_.visible_ = false;
  attendre(service_.capturerPlein(3));
  EXPECT_EQ(corpsCapture()["ecran"], 3);
  EXPECT_TRUE(navigateur_.notificationAffichee().startsWith("Capture impossible: "));
}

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
  EXPECT_EQ(chemins("POST").back(), "/api/captures/7/presse-papiers");
}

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
  serveur_.repondre("POST", "/api/captures", 201, capture(9, "fenetre"));
  fenetre_.visible_ = false;
  Tache<void> capture = service_.capturerFenetre();
  ASSERT_TRUE(QTest::qWaitFor([&] { return choixFenetre_.has_value(); }, 5000));
  EXPECT_TRUE(fenetre_.visible()) << "le sélecteur s'ouvre sur la fenêtre";
  Fenetre choisie;
  choisie.id = 4242;
  choixFenetre_->tenir(choisie);
  fermerPage();
  attendre(capture);
  EXPECT_EQ(corpsCapture()["mode"], "fenetre");
  EXPECT_EQ(corpsCapture()["fenetre"], 4242);
  EXPECT_EQ(editeurs_, std::vector<std::int64_t>{9});
}

// The desktop's own dialog chooses: the engine is asked for it, with no window id.
TEST_F(ServiceCaptureTest, FenetreChoisieDansLeBureau) {
  serveur_.repondre("POST", "/api/captures", 201, capture(9, "plein"));
  Tache<void> capture = service_.capturerFenetre();
  ASSERT_TRUE(QTest::qWaitFor([&] { return choixFenetre_.has_value(); }, 5000));
  choixFenetre_->tenir(Fenetre{.id = ID_FENETRE_CHOISIE_DANS_LE_BUREAU});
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
  choixFenetre_->tenir(std::nullopt);
  attendre(capture);
  EXPECT_TRUE(chemins("POST").empty());
  EXPECT_EQ(navigateur_.notificationAffichee(), "");
  EXPECT_FALSE(service_.occupe());
}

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
    EXPECT_EQ(fenetre_.visible(), *c.notification != '\0') << c.cas;
  }
  serveur_.repondre("POST", "/api/captures/8/presse-papiers", 500, R"({"erreur":"Aucun outil de presse-papiers."})");
  attendre(service_.copierDerniere());
  EXPECT_EQ(navigateur_.notificationAffichee(), "Copie impossible: Aucun outil de presse-papiers.");
  // The desktop serves the clipboard only to a focused window, and none of ours has the
  // focus: its one sentence, the window shown.
  serveur_.repondre("POST", "/api/captures/8/presse-papiers", 500,
                    R"({"erreur":"wl-copy a échoué: x","presse_papiers_indisponible":true})");
  serveur_.repondre("GET", "/api/captures/8/image", 200, "png");
  fenetre_.visible_ = false;
  attendre(service_.copierDerniere());
  EXPECT_EQ(navigateur_.notificationAffichee(), MESSAGE_COPIE_FENETRE);
  EXPECT_TRUE(fenetre_.visible());
}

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
  EXPECT_EQ(arrondi(-0.5), -1);
  EXPECT_EQ(arrondi(2.5), 3);
}

}  // namespace
}  // namespace quillax
