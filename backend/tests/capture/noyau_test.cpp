#include <gtest/gtest.h>

#include "capture/core.hpp"
#include "capture/erreurs.hpp"

namespace quillax::capture {
namespace {

using namespace std::chrono_literals;

// Everything the stand-ins do, in order, so that tests can check sequences.
using Journal = std::vector<std::string>;

// A grabber over a fixed monitor list, `facteur` physical pixels per unit.
class FauxSaisisseur final : public Saisisseur {
 public:
  // Keeps a reference to the journal, which must outlive the grabber. The entries therefore
  // survive although the factory builds a new grabber each time it is called.
  FauxSaisisseur(std::vector<Zone> moniteurs, int facteur, Journal& journal)
      : moniteurs_(std::move(moniteurs)), facteur_(facteur), journal_(journal) {}

  std::vector<Zone> moniteurs() override { return moniteurs_; }

  Saisie saisir(const Zone& zone) override {
    // Logs the corner in zone units, before scaling, so display 2 reads "saisir 1920,0" whatever
    // the value of facteur_.
    journal_.push_back("saisir " + std::to_string(zone.gauche) + "," + std::to_string(zone.haut));
    const int l = zone.largeur * facteur_;
    const int h = zone.hauteur * facteur_;
    // Four bytes per pixel. The cast comes first so that the product is computed in size_t: a 1440
    // × 900 zone at factor 2 gives 2880 × 1800 pixels and 20,736,000 bytes.
    return Saisie{l, h, std::vector<std::uint8_t>(static_cast<std::size_t>(l) * h * 4, 0x40)};
  }

 private:
  std::vector<Zone> moniteurs_;
  int facteur_;
  Journal& journal_;
};

// An adapter with only what every system must have.
class AdaptateurMinimal : public Adaptateur {
 public:
  explicit AdaptateurMinimal(Journal& journal) : journal_(journal) {}

  std::vector<Fenetre> lister_fenetres() override {
    journal_.push_back("lister");
    // Returns a copy of the public list as it stands at the call, so a test can edit a window
    // between two captures made with the same core.
    return fenetres;
  }

  Image capturer_fenetre(const Fenetre& fenetre) override {
    journal_.push_back("capturer " + std::to_string(fenetre.id));
    // Ten rows of three channels make 30 bytes per column, so the buffer matches the stated size
    // for any non-negative width: 200 columns give 6000 bytes.
    return Image{largeur_image, 10, 3, std::vector<std::uint8_t>(static_cast<std::size_t>(largeur_image) * 30)};
  }

  std::vector<Fenetre> fenetres;
  int largeur_image = 200;

 protected:
  Journal& journal_;
};

// An adapter that has every optional operation, each settable.
class AdaptateurComplet final : public AdaptateurMinimal {
 public:
  using AdaptateurMinimal::AdaptateurMinimal;

  std::optional<Souris> position_souris() override {
    // Throwing differs from returning nullopt: it plays a pointer query that fails, where an empty
    // `souris` plays a system that has no position to give.
    if (souris_en_panne) throw std::runtime_error("pas de pointeur");
    return souris;
  }
  NomsEcrans noms_ecrans() override {
    if (noms_en_panne) throw std::runtime_error("pas de noms");
    return noms;
  }
  std::optional<bool> autorisation_ecran() override { return autorisation; }
  std::optional<bool> demander_autorisation_ecran() override { return demande; }
  // Stands for a desktop whose geometry is unknown: the bounds keep their defaults. Clearing
  // avec_nom makes en_json leave out the "nom" key instead of writing null.
  std::optional<std::vector<Ecran>> lister_ecrans_secours() override {
    Ecran seul;
    seul.principal = true;
    seul.avec_nom = false;
    return std::vector<Ecran>{seul};
  }
  // The 5 × 4 size (60 bytes in RGB) is unlike any grabber image here, so the width alone shows
  // which path produced a result.
  std::optional<Image> capturer_plein_secours() override {
    journal_.push_back("secours");
    return Image{5, 4, 3, std::vector<std::uint8_t>(60)};
  }

  std::optional<Souris> souris;
  bool souris_en_panne = false;
  NomsEcrans noms;
  bool noms_en_panne = false;
  std::optional<bool> autorisation = true;
  std::optional<bool> demande = true;
};

// Two displays side by side: 1920 × 1080, then 1440 × 900 on its right.
const std::vector<Zone> DEUX_ECRANS{{0, 0, 3360, 1080}, {0, 0, 1920, 1080}, {1920, 0, 1440, 900}};

// The functions it hands out capture `this`, so a Banc must stay in place and outlive each Noyau
// made from it. They read the fields when called: setting saisisseur_en_panne or facteur after the
// core is built still takes effect.
struct Banc {
  Journal journal;
  int facteur = 1;
  bool saisisseur_en_panne = false;
  std::vector<std::chrono::seconds> sommes;

  FabriqueSaisisseur fabrique() {
    return [this]() -> std::unique_ptr<Saisisseur> {
      // The failure comes from opening the grabber, before any saisir call, so a failed attempt
      // leaves no "saisir" entry in the journal.
      if (saisisseur_en_panne) throw ErreurSaisisseur("pas d'écran");
      return std::make_unique<FauxSaisisseur>(DEUX_ECRANS, facteur, journal);
    };
  }
  Dormir dormir() {
    // Records the duration and returns at once, so a 30-second delay costs no test time. The
    // journal shows when the wait happened, and sommes whether one happened at all.
    return [this](std::chrono::seconds duree) {
      journal.push_back("dormir " + std::to_string(duree.count()));
      sommes.push_back(duree);
    };
  }
  Noyau noyau(Adaptateur& adaptateur, config::Systeme systeme = config::Systeme::Autre) {
    return Noyau(adaptateur, fabrique(), dormir(), systeme);
  }
};

// Entry 0 is the bounding zone of the whole desktop. It contains each point of both displays, so
// the search must pass over it or it would win for any point on a display.
TEST(EcranDeLaSouris, BordsGaucheEtHautDedansDroitEtBasDehors) {
  std::vector<Ecran> ecrans;
  for (std::size_t i = 0; i < DEUX_ECRANS.size(); ++i) {
    Ecran e;
    e.id = static_cast<std::int64_t>(i);
    e.gauche = DEUX_ECRANS[i].gauche;
    e.haut = DEUX_ECRANS[i].haut;
    e.largeur = DEUX_ECRANS[i].largeur;
    e.hauteur = DEUX_ECRANS[i].hauteur;
    e.principal = i == 1;
    ecrans.push_back(e);
  }
  struct Cas {
    std::optional<Souris> souris;
    std::int64_t attendu;
  };
  // Display 2 covers x from 1920 to 3359 and y from 0 to 899. The point 1920,900 lies just under
  // it, inside the desktop zone but on neither display, so the answer falls back to the principal
  // display, 1.
  const Cas cas[] = {
      {Souris{0, 0}, 1},          {Souris{1919, 1079}, 1},  {Souris{1920, 0}, 2},  {Souris{3359, 899}, 2},
      {Souris{3360, 0}, 1},       {Souris{1920, 900}, 1},   {Souris{-1, 0}, 1},    {Souris{100, 1080}, 1},
      {std::nullopt, 1},
  };
  for (const auto& c : cas) {
    const std::string point = c.souris ? std::to_string(c.souris->x) + "," + std::to_string(c.souris->y) : "aucun";
    EXPECT_EQ(ecran_de_la_souris(ecrans, c.souris), c.attendu) << point;
  }

  // The principal display is the fallback whatever its id; without one, 1.
  ecrans[1].principal = false;
  // Moving the flag shows that the fallback follows `principal` and not a fixed id: 5000,5000 is
  // on no display and now gives 2.
  ecrans[2].principal = true;
  EXPECT_EQ(ecran_de_la_souris(ecrans, Souris{5000, 5000}), 2);
  ecrans[2].principal = false;
  EXPECT_EQ(ecran_de_la_souris(ecrans, std::nullopt), 1);
  EXPECT_EQ(ecran_de_la_souris({}, Souris{0, 0}), 1);
}

TEST(Attendre, PlafonneA30SecondesEtIgnoreZeroEtNegatif) {
  struct Cas {
    std::int64_t delai;
    std::vector<std::chrono::seconds> attendu;
  };
  // A delay above 30 is cut, so 45 sleeps 30 s. For zero and negative delays the sleep function is
  // not called at all, which is why an empty list is expected and not a sleep of 0 s.
  const Cas cas[] = {{45, {30s}}, {30, {30s}}, {3, {3s}}, {0, {}}, {-5, {}}};
  for (const auto& c : cas) {
    std::vector<std::chrono::seconds> sommes;
    _attendre(c.delai, [&](std::chrono::seconds d) { sommes.push_back(d); });
    EXPECT_EQ(sommes, c.attendu) << c.delai;
  }
}

TEST(Noyau, CapturerEcranChoisitLIndiceEtDecritLaSource) {
  Banc banc;
  AdaptateurMinimal adaptateur(banc.journal);
  auto noyau = banc.noyau(adaptateur);
  struct Cas {
    std::int64_t ecran;
    int largeur;
    int hauteur;
    const char* source;
    std::int64_t saisi;
  };
  // Index 0 takes the whole desktop. The list has three entries, so 3 is the first index past the
  // end; like 7 and -1 it falls back to display 1, and the label and ecran_saisi then name the
  // display really taken, not the number asked for.
  const Cas cas[] = {
      {0, 3360, 1080, "Bureau complet", 0},
      {1, 1920, 1080, "Écran 1 (1920x1080)", 1},
      {2, 1440, 900, "Écran 2 (1440x900)", 2},
      {7, 1920, 1080, "Écran 1 (1920x1080)", 1},
      {3, 1920, 1080, "Écran 1 (1920x1080)", 1},
      {-1, 1920, 1080, "Écran 1 (1920x1080)", 1},
  };
  for (const auto& c : cas) {
    const ResultatCapture r = noyau.capturer_ecran(c.ecran);
    EXPECT_EQ(r.source, c.source) << c.ecran;
    EXPECT_EQ(r.ecran_saisi, c.saisi) << c.ecran;
    EXPECT_EQ(r.image.largeur, c.largeur) << c.ecran;
    EXPECT_EQ(r.image.hauteur, c.hauteur) << c.ecran;
    EXPECT_EQ(r.image.canaux, 3);
    EXPECT_DOUBLE_EQ(r.echelle, 1.0);
  }
  // With no delay argument the sleep function is never reached.
  EXPECT_TRUE(banc.sommes.empty());
}

TEST(Noyau, EchelleDesEcransDoubleDensite) {
  Banc banc;
  banc.facteur = 2;
  AdaptateurMinimal adaptateur(banc.journal);
  // The scale is image pixels per zone unit: 2880 / 1440 = 2.0. The label keeps the zone's own
  // size, so it does not change with pixel density.
  const ResultatCapture r = banc.noyau(adaptateur).capturer_ecran(2);
  EXPECT_EQ(r.image.largeur, 2880);
  EXPECT_EQ(r.image.hauteur, 1800);
  EXPECT_DOUBLE_EQ(r.echelle, 2.0);
  EXPECT_EQ(r.source, "Écran 2 (1440x900)");
}

TEST(Noyau, LeDelaiPrecedeLaSaisie) {
  Banc banc;
  AdaptateurMinimal adaptateur(banc.journal);
  banc.noyau(adaptateur).capturer_ecran(2, 45);
  // The wait must come first, so that the picture shows the screen as it is once the delay has run
  // out. The 45 asked for is also cut to 30 here.
  EXPECT_EQ(banc.journal, (Journal{"dormir 30", "saisir 1920,0"}));
}

TEST(Noyau, ListeDesEcransAvecNomsParCoin) {
  Banc banc;
  AdaptateurComplet adaptateur(banc.journal);
  // Names are matched by top-left corner. The desktop zone shares 0,0 with display 1 but must stay
  // unnamed, and the name at 5,5 matches no corner and is dropped.
  adaptateur.noms = {{{0, 0}, "Intégré"}, {{1920, 0}, "Externe"}, {{5, 5}, "Absent"}};
  const auto ecrans = banc.noyau(adaptateur).lister_ecrans();
  ASSERT_EQ(ecrans.size(), 3u);
  Json json = Json::array();
  for (const auto& e : ecrans) json.push_back(en_json(e));
  EXPECT_EQ(json, Json::parse(R"([
    {"id":0,"gauche":0,"haut":0,"largeur":3360,"hauteur":1080,"principal":false,"nom":null},
    {"id":1,"gauche":0,"haut":0,"largeur":1920,"hauteur":1080,"principal":true,"nom":"Intégré"},
    {"id":2,"gauche":1920,"haut":0,"largeur":1440,"hauteur":900,"principal":false,"nom":"Externe"}])"));

  // A failing name lookup costs only the names; the listing itself must still succeed.
  adaptateur.noms_en_panne = true;
  for (const auto& e : banc.noyau(adaptateur).lister_ecrans()) EXPECT_FALSE(e.nom) << e.id;
}

// Without the optional operations, permission counts as granted, the pointer is unknown and names
// are null, so an adapter only has to list and capture windows.
TEST(Noyau, ValeursParDefautDUnAdaptateurSansOperationsFacultatives) {
  Banc banc;
  AdaptateurMinimal adaptateur(banc.journal);
  auto noyau = banc.noyau(adaptateur);
  EXPECT_EQ(noyau.autorisation_ecran(), true);
  EXPECT_EQ(noyau.demander_autorisation_ecran(), true);
  EXPECT_EQ(noyau.position_souris(), std::nullopt);
  for (const auto& e : noyau.lister_ecrans()) EXPECT_FALSE(e.nom) << e.id;
  EXPECT_NO_THROW(noyau.exiger_autorisation());

  // Without fallbacks, a grabber failure reaches the caller.
  banc.saisisseur_en_panne = true;
  // The same core listed displays a moment ago, so this also shows that the grabber is opened anew
  // for the call and not kept from the earlier one.
  EXPECT_THROW(noyau.lister_ecrans(), ErreurSaisisseur);
  EXPECT_THROW(noyau.capturer_ecran(1), ErreurSaisisseur);
}

TEST(Noyau, SecoursQuandLeSaisisseurEchoue) {
  Banc banc;
  banc.saisisseur_en_panne = true;
  AdaptateurComplet adaptateur(banc.journal);
  auto noyau = banc.noyau(adaptateur);

  const auto ecrans = noyau.lister_ecrans();
  ASSERT_EQ(ecrans.size(), 1u);
  EXPECT_EQ(en_json(ecrans[0]), Json::parse(R"({"id":0,"gauche":0,"haut":0,"largeur":0,"hauteur":0,"principal":true})"));
  // The pointer is unknown, so the principal display is chosen. Here its id is 0, not the 1 used
  // when no display is principal.
  EXPECT_EQ(ecran_de_la_souris(ecrans, noyau.position_souris()), 0);

  // The fallback ignores the display asked for and returns the whole desktop, but the delay still
  // runs before it.
  const ResultatCapture r = noyau.capturer_ecran(2, 1);
  EXPECT_EQ(r.source, "Bureau (Wayland)");
  EXPECT_DOUBLE_EQ(r.echelle, 1.0);
  EXPECT_EQ(r.image.largeur, 5);
  EXPECT_EQ(banc.journal, (Journal{"dormir 1", "secours"}));
}

// A pointer query that throws must look like an unknown position to the caller, not like an error.
TEST(Noyau, PositionSourisEnPanneDonneNull) {
  Banc banc;
  AdaptateurComplet adaptateur(banc.journal);
  adaptateur.souris = Souris{12, 34};
  auto noyau = banc.noyau(adaptateur);
  ASSERT_TRUE(noyau.position_souris());
  EXPECT_EQ(noyau.position_souris()->x, 12);
  adaptateur.souris_en_panne = true;
  EXPECT_EQ(noyau.position_souris(), std::nullopt);
}

TEST(Noyau, RefusSeulementQuandLAutorisationEstFausse) {
  struct Cas {
    std::optional<bool> autorisation;
    config::Systeme systeme;
    const char* message;  // nullptr: no refusal
  };
  // An unknown permission (nullopt) lets the capture go on; only an explicit false refuses. The
  // system is passed to the constructor, so the macOS wording can be checked on any machine.
  const Cas cas[] = {
      {true, config::Systeme::Autre, nullptr},
      {std::nullopt, config::Systeme::MacOS, nullptr},
      {false, config::Systeme::Autre,
       "Le système refuse la capture d'écran à Quillax. Vérifiez les autorisations de capture puis relancez "
       "l'application."},
      {false, config::Systeme::Windows,
       "Le système refuse la capture d'écran à Quillax. Vérifiez les autorisations de capture puis relancez "
       "l'application."},
      {false, config::Systeme::MacOS,
       "macOS n'autorise pas Quillax à enregistrer l'écran. Ouvrez Réglages Système > Confidentialité et sécurité > "
       "Enregistrement de l'écran, cochez Quillax, puis relancez l'application."},
  };
  for (const auto& c : cas) {
    Banc banc;
    AdaptateurComplet adaptateur(banc.journal);
    adaptateur.autorisation = c.autorisation;
    auto noyau = banc.noyau(adaptateur, c.systeme);
    if (!c.message) {
      EXPECT_NO_THROW(noyau.exiger_autorisation());
      continue;
    }
    try {
      noyau.exiger_autorisation();
      // Reached only if nothing was thrown; without it a missing refusal would pass unnoticed.
      ADD_FAILURE() << "aucun refus";
    } catch (const CaptureRefusee& e) {
      EXPECT_STREQ(e.what(), c.message);
    }
  }
}

// The adapter's answer comes back unchanged. In particular nullopt stays nullopt and is not
// replaced by the true that an adapter without this operation gives.
TEST(Noyau, DemandeDAutorisationRepondueParLAdaptateur) {
  Banc banc;
  AdaptateurComplet adaptateur(banc.journal);
  adaptateur.demande = false;
  EXPECT_EQ(banc.noyau(adaptateur).demander_autorisation_ecran(), false);
  adaptateur.demande = std::nullopt;
  EXPECT_EQ(banc.noyau(adaptateur).demander_autorisation_ecran(), std::nullopt);
}

TEST(Noyau, CapturerFenetreListeAvantDAttendre) {
  Banc banc;
  AdaptateurMinimal adaptateur(banc.journal);
  adaptateur.fenetres = {Fenetre{42, "Notes", "gedit", 10, 20, 100, 50}};
  auto noyau = banc.noyau(adaptateur);

  const ResultatCapture r = noyau.capturer_fenetre(42, 5);
  // The window is looked up before the wait, so an unknown id is reported at once, and captured
  // after it.
  EXPECT_EQ(banc.journal, (Journal{"lister", "dormir 5", "capturer 42"}));
  EXPECT_EQ(r.source, "gedit · Notes");
  // The scale uses widths: 200 image pixels for a window 100 wide give 2.0, while the heights, 10
  // for 50, would give 0.2.
  EXPECT_DOUBLE_EQ(r.echelle, 2.0);

  // A zero width cannot be a divisor, so the scale falls back to 1.0.
  adaptateur.fenetres[0].largeur = 0;
  EXPECT_DOUBLE_EQ(noyau.capturer_fenetre(42).echelle, 1.0);
}

TEST(Noyau, FenetreDisparueIntrouvableSansAttendre) {
  Banc banc;
  AdaptateurMinimal adaptateur(banc.journal);
  adaptateur.fenetres = {Fenetre{42, "Notes", "gedit", 0, 0, 100, 50}};
  try {
    banc.noyau(adaptateur).capturer_fenetre(43, 10);
    ADD_FAILURE() << "fenêtre trouvée";
  } catch (const CaptureIntrouvable& e) {
    EXPECT_STREQ(e.what(), "Fenêtre introuvable (elle a peut-être été fermée).");
  }
  // Only the listing took place: the error came before the 10-second wait and before any capture.
  EXPECT_EQ(banc.journal, (Journal{"lister"}));
}

TEST(SourceFenetre, SansSeparateurEgare) {
  struct Cas {
    const char* application;
    const char* titre;
    const char* attendu;
  };
  // The separator appears only between two non-empty parts. Spaces and separators are trimmed at
  // the ends, but one inside a title stays, as in "a · b". The last case has multi-byte letters at
  // both ends, which trimming must leave whole.
  const Cas cas[] = {
      {"firefox", "Accueil", "firefox · Accueil"},
      {"", "Accueil", "Accueil"},
      {"firefox", "", "firefox"},
      {"", "", ""},
      {"", "· Accueil ·", "Accueil"},
      {" firefox ", "", "firefox"},
      {"term", "a · b", "term · a · b"},
      {"", "Łódź ·", "Łódź"},
  };
  for (const auto& c : cas)
    EXPECT_EQ(source_fenetre(Fenetre{1, c.titre, c.application, 0, 0, 0, 0}), c.attendu)
        << "'" << c.application << "' '" << c.titre << "'";
}

TEST(Pixels, BgrxDevientRgb) {
  // Each source pixel is blue, green, red and one unused byte. The first, 10 20 30 ff, becomes 30
  // 20 10; the fourth byte is dropped whether it is ff or 00.
  const Saisie saisie{2, 1, {0x10, 0x20, 0x30, 0xff, 0x01, 0x02, 0x03, 0x00}};
  const Image image = en_rgb(saisie);
  EXPECT_EQ(image.largeur, 2);
  EXPECT_EQ(image.hauteur, 1);
  EXPECT_EQ(image.canaux, 3);
  EXPECT_EQ(image.octets, (std::vector<std::uint8_t>{0x30, 0x20, 0x10, 0x03, 0x02, 0x01}));
}

TEST(Enregistrements, FormeJson) {
  // Comparing the dumped text fixes key order and spacing as well as values. The double space in
  // the title and the negative position must come through untouched.
  EXPECT_EQ(en_json(Fenetre{7, "a  b", "xterm", -5, 6, 300, 200}).dump(),
            R"({"id":7,"titre":"a  b","application":"xterm","gauche":-5,"haut":6,"largeur":300,"hauteur":200})");
  EXPECT_EQ(en_json(std::optional<Souris>{}), Json(nullptr));
  EXPECT_EQ(en_json(std::optional<Souris>{Souris{3, -4}}).dump(), R"({"x":3,"y":-4})");
}

}  // namespace
}  // namespace quillax::capture
