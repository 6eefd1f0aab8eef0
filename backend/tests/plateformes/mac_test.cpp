/*
 * Runs the macOS adapter against a fake system and checks the windows, pointer, screen names,
 * permissions and captures it returns. A test fills the fake's fields, calls the adapter, then
 * reads what the fake recorded, such as list options, tool arguments or the number of permission
 * requests. For a capture, the adapter obtains a temporary file from the fake and passes its path
 * last on the command line, where the outil function plays the tool. Those files live in a folder
 * owned by the fixture, so an empty folder afterwards proves the cleanup. Two tests go through
 * Noyau to check what it makes of the adapter's answers.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "capture/core.hpp"
#include "capture/erreurs.hpp"
#include "capture/mac.hpp"
#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::capture {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What macOS would answer, settable member by member; temporary files go to
// a folder of the test's own.
class FauxSystemeMac final : public SystemeMac {
 public:
  explicit FauxSystemeMac(fs::path dossier) : dossier_(std::move(dossier)) {}

  bool pont_disponible() override { return pont; }
  std::optional<PointMac> position_evenement() override { return evenement; }
  std::optional<bool> acces_ecran() override { return acces; }
  std::optional<bool> demander_acces_ecran() override {
    ++demandes;
    return demande;
  }
  std::optional<std::vector<EntreeFenetreMac>> copier_fenetres(std::uint32_t options_liste) override {
    options = options_liste;
    return fenetres;
  }
  std::optional<std::vector<CadreEcranMac>> ecrans() override { return cadres; }
  // The counter keeps names distinct: fenetre-1.png, then fenetre-2.png for the same suffix.
  fs::path creer_fichier_temporaire(std::string_view suffixe) override {
    const fs::path chemin = dossier_ / ("fenetre-" + std::to_string(++fichiers) + std::string(suffixe));
    // Opening the stream creates the file, and the temporary closes it at once. A tool that writes
    // nothing therefore leaves an empty file, not a missing one.
    std::ofstream{chemin};
    return chemin;
  }
  ResultatExecution executer(const std::vector<std::string>& arguments_outil,
                             std::chrono::milliseconds limite_outil) override {
    // Recorded before the tool runs, so they stay readable even when outil throws.
    arguments = arguments_outil;
    limite = limite_outil;
    // The output path must come last on the command line, and the list must not be empty, since
    // back() needs an element.
    return outil(arguments_outil.back());
  }

  bool pont = true;
  std::optional<PointMac> evenement;
  std::optional<bool> acces;
  std::optional<bool> demande;
  // Counts permission requests, so a test can prove that none was made.
  int demandes = 0;
  std::optional<std::vector<EntreeFenetreMac>> fenetres;
  std::uint32_t options = 0;
  std::optional<std::vector<CadreEcranMac>> cadres;
  // screencapture, given the path it must write to.
  std::function<ResultatExecution(const fs::path&)> outil = [](const fs::path&) { return ResultatExecution{}; };
  std::vector<std::string> arguments;
  std::chrono::milliseconds limite{};
  int fichiers = 0;

 private:
  fs::path dossier_;
};

class Mac : public ::testing::Test {
 protected:
  // Turns the whole list into JSON so that one comparison covers the fields, the order and the
  // number of windows.
  Json json(const std::vector<Fenetre>& fenetres) {
    Json liste = Json::array();
    for (const auto& f : fenetres) liste.push_back(en_json(f));
    return liste;
  }

  // A screencapture that writes a PNG with transparency, twice the points.
  static ResultatExecution png_double(const fs::path& cible) {
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the adapter reads it. The 200 by 120 pixels stand for a window of 100 by 60 points.
    std::ofstream(cible, std::ios::binary)
        << images::encoder_png(Image{200, 120, 4, std::vector<std::uint8_t>(200 * 120 * 4, 0x80)});
    return ResultatExecution{};
  }

  // These three members are built in this order and must stay so: the fake needs the folder's
  // path, and the adapter needs the fake.
  test::DossierTemporaire dossier_;
  FauxSystemeMac systeme_{dossier_.chemin()};
  AdaptateurMac adaptateur_{systeme_};
};

// Builds an entry in layer 0 at the origin with its bounds and number filled in, so a test can
// clear or change one field and see its effect alone.
EntreeFenetreMac fenetre(std::optional<std::string> proprietaire, std::optional<std::string> nom, double largeur,
                         double hauteur, std::int64_t numero = 1) {
  EntreeFenetreMac e;
  e.couche = 0;
  e.x = 0;
  e.y = 0;
  e.largeur = largeur;
  e.hauteur = hauteur;
  e.proprietaire = std::move(proprietaire);
  e.nom = std::move(nom);
  e.numero = numero;
  return e;
}

TEST_F(Mac, FenetresFiltreesDansLOrdreDuServeur) {
  std::vector<EntreeFenetreMac> liste;
  EntreeFenetreMac safari = fenetre("Safari", "Accueil", 800.9, 600.2, 42);
  // Coordinates and sizes are cut toward zero: 10.7 gives 10, -20.9 gives -20 and 800.9 gives 800.
  safari.x = 10.7;
  safari.y = -20.9;
  liste.push_back(safari);
  EntreeFenetreMac barre = fenetre("Finder", "Barre", 1440, 25, 2);
  // A layer other than 0 excludes the window, here with a height of 25 that would exclude it too.
  barre.couche = 25;
  liste.push_back(barre);
  // The minimum is 80 by 60, both included. A width of 79 is refused, and so is a height of 59.9
  // in the next entry, which shows that sizes are not rounded up before the check.
  liste.push_back(fenetre("Notes", "Étroite", 79, 400, 3));
  liste.push_back(fenetre("Notes", "Basse", 400, 59.9, 4));
  liste.push_back(fenetre("Notes", "Juste assez", 80, 60, 5));
  // A missing or empty name is replaced by the owner's name as the title. A missing owner gives an
  // empty application but does not exclude the window.
  liste.push_back(fenetre("Terminal", std::nullopt, 500, 300, 6));
  liste.push_back(fenetre("Aperçu", "", 500, 300, 7));
  liste.push_back(fenetre(std::nullopt, "Sans propriétaire", 500, 300, 8));
  for (std::string_view ignoree : APPS_IGNOREES) liste.push_back(fenetre(std::string(ignoree), "cachée", 500, 300, 9));
  // Ignored applications are matched with their exact case, so this lower-case name stays in the
  // list.
  liste.push_back(fenetre("dock", "Casse différente", 500, 300, 10));
  EntreeFenetreMac sans_couche = fenetre("Mail", "Sans couche", 500, 300, 11);
  // A missing layer counts as an ordinary window, not as a reason to exclude it.
  sans_couche.couche.reset();
  liste.push_back(sans_couche);
  EntreeFenetreMac sans_bornes = fenetre("Mail", "Sans bornes", 0, 0, 12);
  // Missing bounds exclude the window. A missing height alone, two entries below, is enough to do
  // the same.
  sans_bornes.x = sans_bornes.y = sans_bornes.largeur = sans_bornes.hauteur = std::nullopt;
  liste.push_back(sans_bornes);
  EntreeFenetreMac sans_hauteur = fenetre("Mail", "Sans hauteur", 500, 0, 13);
  sans_hauteur.hauteur.reset();
  liste.push_back(sans_hauteur);
  EntreeFenetreMac sans_numero = fenetre("Mail", "Sans numéro", 500, 300);
  // Without a number the identifier becomes 0, and without x the left edge becomes 0. The window
  // is still listed.
  sans_numero.numero.reset();
  sans_numero.x.reset();
  liste.push_back(sans_numero);
  systeme_.fenetres = liste;

  EXPECT_EQ(json(adaptateur_.lister_fenetres()), Json::parse(R"([
    {"id":42,"titre":"Accueil","application":"Safari","gauche":10,"haut":-20,"largeur":800,"hauteur":600},
    {"id":5,"titre":"Juste assez","application":"Notes","gauche":0,"haut":0,"largeur":80,"hauteur":60},
    {"id":6,"titre":"Terminal","application":"Terminal","gauche":0,"haut":0,"largeur":500,"hauteur":300},
    {"id":7,"titre":"Aperçu","application":"Aperçu","gauche":0,"haut":0,"largeur":500,"hauteur":300},
    {"id":8,"titre":"Sans propriétaire","application":"","gauche":0,"haut":0,"largeur":500,"hauteur":300},
    {"id":10,"titre":"Casse différente","application":"dock","gauche":0,"haut":0,"largeur":500,"hauteur":300},
    {"id":11,"titre":"Sans couche","application":"Mail","gauche":0,"haut":0,"largeur":500,"hauteur":300},
    {"id":0,"titre":"Sans numéro","application":"Mail","gauche":0,"haut":0,"largeur":500,"hauteur":300}])"));
  EXPECT_EQ(systeme_.options, LISTE_SUR_ECRAN | LISTE_SANS_BUREAU);
}

// A list that could not be obtained and a list with no entries give the same empty result.
TEST_F(Mac, SansListeAucuneFenetre) {
  EXPECT_TRUE(adaptateur_.lister_fenetres().empty());
  systeme_.fenetres = std::vector<EntreeFenetreMac>{};
  EXPECT_TRUE(adaptateur_.lister_fenetres().empty());
}

// No window server to reach: empty results and nothing known, never a failure.
TEST_F(Mac, SansPontRienNEstConnu) {
  systeme_.pont = false;
  // The fake has an answer ready for everything asked below, so the empty results can come only
  // from the missing bridge.
  systeme_.fenetres = std::vector<EntreeFenetreMac>{fenetre("Safari", "Accueil", 800, 600)};
  systeme_.evenement = PointMac{10, 10};
  systeme_.acces = true;
  systeme_.demande = true;
  EXPECT_TRUE(adaptateur_.lister_fenetres().empty());
  EXPECT_FALSE(adaptateur_.position_souris());
  EXPECT_EQ(adaptateur_.autorisation_ecran(), std::nullopt);
  EXPECT_EQ(adaptateur_.demander_autorisation_ecran(), std::nullopt);
  // Without the bridge the request must not even reach the system.
  EXPECT_EQ(systeme_.demandes, 0);
}

TEST_F(Mac, AutorisationEtDemande) {
  struct Cas {
    std::optional<bool> acces;    // nothing: preflight function missing
    std::optional<bool> demande;  // nothing: request function missing
    std::optional<bool> autorisation;
    std::optional<bool> reponse;
  };
  // The request's own answer wins when there is one, even against the current access: access true
  // with request false gives false. When the request function is missing, the current access is
  // the answer, and if both are missing the result stays unknown. The request never changes what
  // autorisation_ecran returns here.
  const Cas cas[] = {
      {true, std::nullopt, true, true},
      {false, std::nullopt, false, false},
      {false, true, false, true},
      {true, false, true, false},
      {std::nullopt, std::nullopt, std::nullopt, std::nullopt},
      {std::nullopt, true, std::nullopt, true},
  };
  for (const auto& c : cas) {
    systeme_.acces = c.acces;
    systeme_.demande = c.demande;
    const std::string quoi = testing::PrintToString(c.acces) + " " + testing::PrintToString(c.demande);
    EXPECT_EQ(adaptateur_.autorisation_ecran(), c.autorisation) << quoi;
    EXPECT_EQ(adaptateur_.demander_autorisation_ecran(), c.reponse) << quoi;
  }
}

TEST_F(Mac, PointeurCoupeVersZero) {
  struct Cas {
    std::optional<PointMac> evenement;
    std::optional<std::pair<int, int>> attendu;
  };
  // Rounding down would turn -0.5 into -1 and -3.7 into -4; cutting toward zero gives 0 and -3.
  const Cas cas[] = {
      {PointMac{12.9, 7.2}, std::pair{12, 7}},
      {PointMac{-0.5, -3.7}, std::pair{0, -3}},
      {PointMac{-1920.99, 1079.99}, std::pair{-1920, 1079}},
      {std::nullopt, std::nullopt},
  };
  for (const auto& c : cas) {
    systeme_.evenement = c.evenement;
    const auto souris = adaptateur_.position_souris();
    ASSERT_EQ(souris.has_value(), c.attendu.has_value());
    // The assertion above has matched both sides, so past this point the expected pair is present
    // and can be dereferenced.
    if (!souris) continue;
    EXPECT_EQ(std::pair(souris->x, souris->y), *c.attendu) << souris->x << "," << souris->y;
  }
}

// Frames grow upward from the main screen's bottom left, the grabber's
// corners downward from its top left.
TEST_F(Mac, NomsDesEcransAuxCoinsDuSaisisseur) {
  systeme_.cadres = std::vector<CadreEcranMac>{
      {0, 0, 1440, 900, "Écran intégré"},     // the main one
      {-240, 900, 1920, 1080, "DELL U2720Q"},  // above it
      {1440, 0, 1280, 1024, "LG"},             // on its right, bottoms aligned
      {-100.7, -300.4, 800, 600, "Dessous"},   // below it, at fractional points
      {3000, 0, 800, 600, std::nullopt},       // a name that cannot be read
  };
  // The top is the main screen's height minus the frame's upper edge. The screen above gives 900 -
  // (900 + 1080) = -1080, the one on the right 900 - 1024 = -124, and the one below 900 - (-300.4
  // + 600) = 600.4, cut to 600. The frame without a name gets no entry.
  const NomsEcrans attendus{
      {{0, 0}, "Écran intégré"}, {{-240, -1080}, "DELL U2720Q"}, {{1440, -124}, "LG"}, {{-100, 600}, "Dessous"}};
  EXPECT_EQ(adaptateur_.noms_ecrans(), attendus);
}

TEST_F(Mac, SansEcransAucunNom) {
  EXPECT_TRUE(adaptateur_.noms_ecrans().empty());
  systeme_.cadres = std::vector<CadreEcranMac>{};
  EXPECT_TRUE(adaptateur_.noms_ecrans().empty());
}

// The core lists the grabber's displays and finds each name at its corner.
TEST_F(Mac, LeNoyauNommeLesEcransDuSaisisseur) {
  class Saisisseur2 final : public Saisisseur {
   public:
    std::vector<Zone> moniteurs() override {
      // The first zone is the box around both screens: x from -240 to 1680 and y from -1080 to
      // 900.
      return {{-240, -1080, 1920, 1980}, {0, 0, 1440, 900}, {-240, -1080, 1920, 1080}};
    }
    Saisie saisir(const Zone&) override { return {}; }
  };
  systeme_.cadres = std::vector<CadreEcranMac>{{0, 0, 1440, 900, "Écran intégré"}, {-240, 900, 1920, 1080, "DELL"}};
  Noyau noyau(
      adaptateur_, [] { return std::make_unique<Saisisseur2>(); }, [](std::chrono::seconds) {}, config::Systeme::MacOS);
  const auto ecrans = noyau.lister_ecrans();
  ASSERT_EQ(ecrans.size(), 3u);
  // The box shares its top left corner with the second screen, so a lookup by corner alone would
  // wrongly name it "DELL". The first entry must stay without a name.
  EXPECT_EQ(ecrans[0].nom, std::nullopt);
  EXPECT_EQ(ecrans[1].nom, "Écran intégré");
  EXPECT_EQ(ecrans[2].nom, "DELL");
}

TEST_F(Mac, CaptureParScreencaptureAvecTransparence) {
  systeme_.outil = png_double;
  const Image image = adaptateur_.capturer_fenetre(Fenetre{4242, "Accueil", "Safari", 0, 0, 100, 60});
  EXPECT_EQ(image.largeur, 200);
  EXPECT_EQ(image.hauteur, 120);
  EXPECT_EQ(image.canaux, 4);

  // The last argument is the temporary path chosen by the fake, so it is checked apart from the
  // seven fixed ones.
  ASSERT_EQ(systeme_.arguments.size(), 8u);
  EXPECT_EQ(std::vector<std::string>(systeme_.arguments.begin(), systeme_.arguments.end() - 1),
            (std::vector<std::string>{"screencapture", "-o", "-x", "-t", "png", "-l", "4242"}));
  EXPECT_EQ(fs::path(systeme_.arguments.back()).extension(), ".png");
  EXPECT_EQ(systeme_.limite, 20s);
  // The image is already in memory, so the temporary file must be gone.
  EXPECT_TRUE(fs::is_empty(dossier_.chemin()));
}

// A double-density window: twice the pixels of its points, scale 2.
TEST_F(Mac, LeNoyauDonneLEchelleEtLaSource) {
  // The number 7 is what the core is asked for below. The missing name makes the title fall back
  // to the owner, hence "Safari · Safari" as the source.
  systeme_.fenetres = std::vector<EntreeFenetreMac>{fenetre("Safari", std::nullopt, 100, 60, 7)};
  systeme_.outil = png_double;
  // The grabber factory throws, so the test would fail if the capture of a window went through the
  // screen grabber.
  Noyau noyau(
      adaptateur_, []() -> std::unique_ptr<Saisisseur> { throw ErreurSaisisseur("inutile"); },
      [](std::chrono::seconds) {}, config::Systeme::MacOS);
  const ResultatCapture resultat = noyau.capturer_fenetre(7);
  // 200 pixels across for a window 100 points wide.
  EXPECT_DOUBLE_EQ(resultat.echelle, 2.0);
  EXPECT_EQ(resultat.source, "Safari · Safari");
}

TEST_F(Mac, EchecsDeScreencapture) {
  const std::string conseil(CONSEIL_SCREENCAPTURE);
  struct Cas {
    int code;
    std::string erreurs;
    bool ecrit;     // a non-empty file is left
    bool supprime;  // the tool removes the file
    std::string message;
  };
  // Success takes both a zero exit code and a non-empty file, so a code of 1 fails even when a
  // file was written, and a code of 0 fails when the file is empty or gone. Error text is trimmed
  // and put in parentheses, which are left out when nothing remains. Bytes that are not valid
  // UTF-8 become U+FFFD, so the message stays valid text.
  const Cas cas[] = {
      {1, "  could not create image from window\n", false, false,
       "screencapture a échoué (could not create image from window)" + conseil},
      {1, "", true, false, "screencapture a échoué" + conseil},
      {0, "", false, false, "screencapture a échoué" + conseil},
      {0, " \n", false, true, "screencapture a échoué" + conseil},
      {0, "avertissement", false, false, "screencapture a échoué (avertissement)" + conseil},
      {2, "\xff octet\xc3", false, false, "screencapture a échoué (\xEF\xBF\xBD octet\xEF\xBF\xBD)" + conseil},
  };
  for (const auto& c : cas) {
    systeme_.outil = [&c](const fs::path& cible) {
      if (c.ecrit) std::ofstream(cible) << "png";
      if (c.supprime) fs::remove(cible);
      return ResultatExecution{c.code, "", c.erreurs};
    };
    try {
      adaptateur_.capturer_fenetre(Fenetre{9, "", "", 0, 0, 100, 100});
      // Reached only if nothing was thrown. It records the failure without throwing, so the loop
      // goes on to the next case.
      ADD_FAILURE() << "la capture a réussi: " << c.message;
    } catch (const ErreurCapture& e) {
      EXPECT_EQ(e.what(), c.message);
    }
    // Cleanup must follow a failure too, and must cope with a file that the tool has already
    // removed.
    EXPECT_TRUE(fs::is_empty(dossier_.chemin())) << c.message;
  }
}

// A tool that hangs or cannot start is not a capture failure: 500, not 409.
TEST_F(Mac, DelaiDepasseNEstPasUnEchecDeCapture) {
  systeme_.outil = [](const fs::path&) -> ResultatExecution { throw DelaiDepasse("délai de 20 s dépassé"); };
  // The timeout keeps its own type instead of becoming an ErreurCapture, and the temporary file is
  // still removed on the way out.
  EXPECT_THROW(adaptateur_.capturer_fenetre(Fenetre{9, "", "", 0, 0, 100, 100}), DelaiDepasse);
  EXPECT_TRUE(fs::is_empty(dossier_.chemin()));
}

}  // namespace
}  // namespace quillax::capture
