/*
 * Runs the Windows adapter against a fake Win32 layer that describes windows by handle and logs
 * each request in a Trace. Listing filters the windows and measures their bounds; capturing
 * measures them again, prints the window into a canvas and reads its pixels. When printing fails,
 * the adapter builds a grabber through a factory and copies that zone of the screen instead. The
 * fixture holds the zones grabbed and a breakdown switch, so tests can tell which of the two paths
 * was taken and how failures travel.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <map>

#include "capture/windows.hpp"
#include "capture/windows_constantes.hpp"

namespace quillax::capture {
namespace {

// One top-level window as Win32 would describe it.
struct FenetreFactice {
  bool visible = true;
  bool iconisee = false;
  // 0 means not cloaked; the listing leaves out a window with a value such as 2.
  std::optional<std::uint32_t> cachee = 0;  // nothing: DWMWA_CLOAKED fails
  std::string titre;
  std::optional<RectangleWindows> cadre;      // nothing: DWMWA_EXTENDED_FRAME_BOUNDS fails
  std::optional<RectangleWindows> rectangle;  // nothing: GetWindowRect fails
  std::string classe;
  bool contexte = true;    // GetWindowDC answers
  bool impression = true;  // PrintWindow succeeds
  bool lecture = true;     // GetDIBits succeeds
};

// What the adapter asked of the system, in order.
struct Trace {
  int conscience_dpi = 0;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> attributs;  // attribute, size
  std::vector<int> tampons_texte;
  std::vector<int> tampons_classe;
  std::vector<std::pair<Poignee, Zone>> toiles;  // window, size asked
  std::vector<std::uint32_t> impressions;
  std::vector<EnTeteBitmap> entetes;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> lignes;  // first row, rows
  std::vector<std::uint32_t> usages;
  // Counted by the canvas destructor, so tests can check that canvases are released on failure
  // paths too.
  int toiles_liberees = 0;
};

// Pixels as GetDIBits gives them: blue, green, red, unused; the pixel's index in blue.
class ToileFactice final : public ToileFenetre {
 public:
  // Keeps references, so the window description and the trace must outlive the canvas. Both belong
  // to the fake system, and adding entries to its map does not move existing ones.
  ToileFactice(const FenetreFactice& fenetre, Trace& trace) : fenetre_(fenetre), trace_(trace) {}
  ~ToileFactice() override { ++trace_.toiles_liberees; }

  bool imprimer(std::uint32_t drapeaux) override {
    trace_.impressions.push_back(drapeaux);
    return fenetre_.impression;
  }
  int lire_bits(std::uint32_t debut, std::uint32_t lignes, std::uint8_t* tampon, const EnTeteBitmap& entete,
                std::uint32_t usage) override {
    trace_.entetes.push_back(entete);
    trace_.lignes.emplace_back(debut, lignes);
    trace_.usages.push_back(usage);
    // GetDIBits reports failure as zero rows copied. The request is already logged and the buffer
    // is left untouched.
    if (!fenetre_.lecture) return 0;
    // Widened before the multiplication so that a large size cannot overflow int.
    const std::size_t pixels = static_cast<std::size_t>(entete.largeur) * lignes;
    for (std::size_t i = 0; i < pixels; ++i) {
      // The index wraps after 255, which the small images checked byte by byte do not reach. The
      // fourth byte is a marker that must not show up in the adapter's output.
      const std::uint8_t pixel[4] = {static_cast<std::uint8_t>(i), 20, 30, 0xEE};
      std::memcpy(tampon + i * 4, pixel, 4);
    }
    return static_cast<int>(lignes);
  }

 private:
  const FenetreFactice& fenetre_;
  Trace& trace_;
};

class FauxSystemeWindows final : public SystemeWindows {
 public:
  void rendre_conscient_dpi() override { ++trace.conscience_dpi; }
  std::optional<PointWindows> curseur() override { return pointeur; }
  // The order comes from this separate vector, because the map is sorted by handle.
  std::vector<Poignee> fenetres() override { return ordre; }
  // An unknown handle throws from at(), so a test stops if the adapter makes one up.
  bool visible(Poignee f) override { return liste.at(f).visible; }
  bool iconisee(Poignee f) override { return liste.at(f).iconisee; }
  int longueur_texte(Poignee f) override { return static_cast<int>(liste.at(f).titre.size()); }
  std::string texte(Poignee f, int taille_tampon) override {
    trace.tampons_texte.push_back(taille_tampon);
    return liste.at(f).titre;
  }
  std::string classe(Poignee f, int taille_tampon) override {
    trace.tampons_classe.push_back(taille_tampon);
    return liste.at(f).classe;
  }
  std::int32_t attribut_dwm(Poignee f, std::uint32_t attribut, void* valeur, std::uint32_t taille) override {
    trace.attributs.emplace_back(attribut, taille);
    const FenetreFactice& fenetre = liste.at(f);
    // Answers only if the size matches the structure exactly, so a wrong size from the adapter
    // behaves like a failed call.
    if (attribut == DWMWA_EXTENDED_FRAME_BOUNDS && fenetre.cadre && taille == sizeof(RectangleWindows)) {
      std::memcpy(valeur, &*fenetre.cadre, taille);
      return 0;
    }
    if (attribut == DWMWA_CLOAKED && fenetre.cachee && taille == sizeof(std::uint32_t)) {
      std::memcpy(valeur, &*fenetre.cachee, taille);
      return 0;
    }
    return static_cast<std::int32_t>(0x80004005);  // E_FAIL, nothing written
  }
  bool rectangle_fenetre(Poignee f, RectangleWindows& rectangle) override {
    if (!liste.at(f).rectangle) return false;
    rectangle = *liste.at(f).rectangle;
    return true;
  }
  std::unique_ptr<ToileFenetre> toile_fenetre(Poignee f, int largeur, int hauteur) override {
    // Logged before the context check, so a refused attempt appears too. The zone carries just the
    // size; its corner is always 0, 0.
    trace.toiles.emplace_back(f, Zone{0, 0, largeur, hauteur});
    if (!liste.at(f).contexte) return nullptr;
    return std::make_unique<ToileFactice>(liste.at(f), trace);
  }

  // Use a new handle for each window: adding one again would replace its description but list it
  // twice.
  void ajouter(Poignee poignee, FenetreFactice fenetre) {
    ordre.push_back(poignee);
    liste[poignee] = std::move(fenetre);
  }

  std::optional<PointWindows> pointeur;
  std::vector<Poignee> ordre;
  std::map<Poignee, FenetreFactice> liste;
  Trace trace;
};

// The grabber of the fallback: the zone asked for, pixels of value 7.
class SaisisseurFactice final : public Saisisseur {
 public:
  explicit SaisisseurFactice(std::vector<Zone>& zones, bool en_panne) : zones_(zones), en_panne_(en_panne) {}
  std::vector<Zone> moniteurs() override { return {}; }
  Saisie saisir(const Zone& zone) override {
    // Logged before the failure, so the attempt can be seen even when the grabber throws.
    zones_.push_back(zone);
    if (en_panne_) throw ErreurSaisisseur("écran perdu");
    // Four bytes per pixel, as a grabber returns them; the adapter must reduce them to three.
    return Saisie{zone.largeur, zone.hauteur,
                  std::vector<std::uint8_t>(static_cast<std::size_t>(zone.largeur) * zone.hauteur * 4, 7)};
  }

 private:
  std::vector<Zone>& zones_;
  bool en_panne_;
};

class Windows : public ::testing::Test {
 protected:
  // The frame gives left, top, right and bottom edges, not a size.
  static FenetreFactice fenetre(std::string titre, RectangleWindows cadre, std::string classe = "Classe") {
    FenetreFactice f;
    f.titre = std::move(titre);
    f.cadre = cadre;
    f.classe = std::move(classe);
    return f;
  }

  Json json(const std::vector<Fenetre>& fenetres) {
    Json liste = Json::array();
    for (const auto& f : fenetres) liste.push_back(en_json(f));
    return liste;
  }

  // The members used by the adapter come before it, because its constructor already calls the
  // system to set DPI awareness.
  FauxSystemeWindows systeme_;
  std::vector<Zone> saisies_;
  bool saisisseur_en_panne_ = false;
  // The factory reads the breakdown switch when it is called, so a test can still set it after the
  // fixture is built.
  AdaptateurWindows adaptateur_{systeme_,
                                [this] { return std::make_unique<SaisisseurFactice>(saisies_, saisisseur_en_panne_); }};
};

TEST_F(Windows, ListeDesFenetresCapturables) {
  // The edges give 893 - 107 = 786 by 643 - 50 = 593, and the handle 0x10 becomes the identifier
  // 16.
  systeme_.ajouter(0x10, fenetre("Bloc-notes", {107, 50, 893, 643}, "Notepad"));
  FenetreFactice invisible = fenetre("Invisible", {0, 0, 500, 500});
  invisible.visible = false;
  systeme_.ajouter(0x20, invisible);
  FenetreFactice reduite = fenetre("Réduite", {-32000, -32000, -31840, -31972});
  reduite.iconisee = true;
  systeme_.ajouter(0x30, reduite);
  FenetreFactice autre_bureau = fenetre("Autre bureau", {0, 0, 500, 500});
  autre_bureau.cachee = 2;
  systeme_.ajouter(0x40, autre_bureau);
  FenetreFactice masquage_illisible = fenetre("Masquage illisible", {0, 0, 500, 500});
  // When cloaking cannot be read, the window is treated as shown.
  masquage_illisible.cachee.reset();
  systeme_.ajouter(0x50, masquage_illisible);
  // A window without a title is left out; there is no fallback to its class.
  systeme_.ajouter(0x60, fenetre("", {0, 0, 500, 500}));
  // The minimum is 80 by 60, both included: 59 high or 79 wide is refused, while the window from
  // -1920 to -1840 is exactly 80 wide and stays.
  systeme_.ajouter(0x70, fenetre("Trop basse", {0, 0, 80, 59}));
  systeme_.ajouter(0x80, fenetre("Trop étroite", {0, 0, 79, 60}));
  systeme_.ajouter(0x90, fenetre("Juste assez", {-1920, 10, -1840, 70}));
  FenetreFactice sans_cadre = fenetre("Sans cadre DWM", {0, 0, 0, 0});
  // Without a DWM frame the bounds come from GetWindowRect: 305 - 5 = 300 by 206 - 6 = 200. The
  // next window has neither and is left out.
  sans_cadre.cadre.reset();
  sans_cadre.rectangle = RectangleWindows{5, 6, 305, 206};
  systeme_.ajouter(0xA0, sans_cadre);
  FenetreFactice sans_bornes = fenetre("Sans bornes", {0, 0, 0, 0});
  sans_bornes.cadre.reset();
  systeme_.ajouter(0xB0, sans_bornes);

  EXPECT_EQ(json(adaptateur_.lister_fenetres()), Json::parse(R"([
    {"id":16,"titre":"Bloc-notes","application":"Notepad","gauche":107,"haut":50,"largeur":786,"hauteur":593},
    {"id":80,"titre":"Masquage illisible","application":"Classe","gauche":0,"haut":0,"largeur":500,"hauteur":500},
    {"id":144,"titre":"Juste assez","application":"Classe","gauche":-1920,"haut":10,"largeur":80,"hauteur":60},
    {"id":160,"titre":"Sans cadre DWM","application":"Classe","gauche":5,"haut":6,"largeur":300,"hauteur":200}])"));
}

TEST_F(Windows, TamponsEtAttributsDemandes) {
  systeme_.ajouter(0x10, fenetre("Bloc-notes", {0, 0, 800, 600}));
  adaptateur_.lister_fenetres();
  // The title has 10 characters, and the buffer needs one more for the terminating zero.
  EXPECT_EQ(systeme_.trace.tampons_texte, std::vector<int>{11});
  EXPECT_EQ(systeme_.trace.tampons_classe, std::vector<int>{256});
  // Cloaking is asked for first, as a 4-byte value, then the frame, as four 32-bit edges in 16
  // bytes.
  const std::vector<std::pair<std::uint32_t, std::uint32_t>> attributs{{14, 4}, {9, 16}};
  EXPECT_EQ(systeme_.trace.attributs, attributs);
}

TEST_F(Windows, ImpressionDuContenuComplet) {
  systeme_.ajouter(0x10, fenetre("Couverte", {100, 100, 103, 102}));
  // Six pixels, small enough to check each byte. Blue, green, red turns into red, green, blue and
  // the fourth byte is dropped, so the last pixel reads 30, 20, 5.
  const auto image = adaptateur_._print_window(0x10, 3, 2);
  ASSERT_TRUE(image);
  EXPECT_EQ(image->largeur, 3);
  EXPECT_EQ(image->hauteur, 2);
  EXPECT_EQ(image->canaux, 3);
  EXPECT_EQ(image->octets,
            (std::vector<std::uint8_t>{30, 20, 0, 30, 20, 1, 30, 20, 2, 30, 20, 3, 30, 20, 4, 30, 20, 5}));

  const Trace& t = systeme_.trace;
  EXPECT_EQ(t.impressions, std::vector<std::uint32_t>{2});
  ASSERT_EQ(t.entetes.size(), 1u);
  const EnTeteBitmap& e = t.entetes.front();
  EXPECT_EQ(e.taille, 40u);
  EXPECT_EQ(e.largeur, 3);
  EXPECT_EQ(e.hauteur, -2);  // rows top to bottom
  EXPECT_EQ(e.plans, 1);
  EXPECT_EQ(e.bits, 32);
  EXPECT_EQ(e.compression, BI_RGB);
  EXPECT_EQ(e.taille_image + e.couleurs + e.couleurs_importantes, 0u);
  EXPECT_EQ(e.pixels_par_metre_x | e.pixels_par_metre_y, 0);
  // The two rows are read in a single call starting from row 0.
  EXPECT_EQ(t.lignes, (std::vector<std::pair<std::uint32_t, std::uint32_t>>{{0, 2}}));
  EXPECT_EQ(t.usages, std::vector<std::uint32_t>{COULEURS_RGB});
  EXPECT_EQ(t.toiles_liberees, 1);
}

TEST_F(Windows, ImpressionImpossible) {
  struct Cas {
    const char* quoi;
    bool contexte;
    bool impression;
    bool lecture;
    int toiles;  // made, then released
  };
  const Cas cas[] = {
      {"sans contexte de fenêtre", false, true, true, 0},
      {"PrintWindow échoue", true, false, true, 1},
      {"GetDIBits échoue", true, true, false, 1},
  };
  for (const auto& c : cas) {
    // A fresh trace, or the releases of earlier cases would add up.
    systeme_.trace = Trace{};
    FenetreFactice f = fenetre("Fenêtre", {0, 0, 100, 100});
    f.contexte = c.contexte;
    f.impression = c.impression;
    f.lecture = c.lecture;
    // Written straight into the map, since ajouter would add the same handle to the order again
    // for each case.
    systeme_.liste[0x10] = f;
    // Failure is an empty result, not an exception, which lets the capture turn to the screen
    // instead.
    EXPECT_FALSE(adaptateur_._print_window(0x10, 100, 100)) << c.quoi;
    EXPECT_EQ(systeme_.trace.toiles_liberees, c.toiles) << c.quoi;
  }
}

// The bounds are worked out afresh, not taken from the listing.
TEST_F(Windows, CaptureAuxBornesDuMomentParImpression) {
  systeme_.ajouter(0x10, fenetre("Déplacée", {200, 100, 203, 102}));
  // The listing says 800 by 600 at the origin, but the window now measures 3 by 2, and the latter
  // must win.
  const Image image = adaptateur_.capturer_fenetre(Fenetre{0x10, "Déplacée", "Classe", 0, 0, 800, 600});
  EXPECT_EQ(image.largeur, 3);
  EXPECT_EQ(image.hauteur, 2);
  ASSERT_EQ(systeme_.trace.toiles.size(), 1u);
  EXPECT_EQ(systeme_.trace.toiles.front().first, Poignee{0x10});
  EXPECT_EQ(systeme_.trace.toiles.front().second, (Zone{0, 0, 3, 2}));
  // A successful print leaves the grabber unused.
  EXPECT_TRUE(saisies_.empty());
}

// What the screen shows at the window's bounds, shadow border left out.
TEST_F(Windows, CaptureDeSecoursParLaZoneDEcran) {
  FenetreFactice f = fenetre("Refuse l'impression", {207, 100, 210, 102});
  // GetWindowRect includes the shadow, 17 by 9 here, while the DWM frame is 3 by 2. The zone
  // grabbed below must be the frame.
  f.rectangle = RectangleWindows{200, 100, 217, 109};
  f.impression = false;
  systeme_.ajouter(0x10, f);
  const Image image = adaptateur_.capturer_fenetre(Fenetre{0x10, "", "", 0, 0, 3, 2});
  EXPECT_EQ(saisies_, std::vector<Zone>{(Zone{207, 100, 3, 2})});
  EXPECT_EQ(image.canaux, 3);
  // 3 by 2 pixels with 3 channels make 18 bytes.
  EXPECT_EQ(image.octets, std::vector<std::uint8_t>(18, 7));
}

TEST_F(Windows, PanneDuSaisisseurDeSecoursRemonteTelleQuelle) {
  FenetreFactice f = fenetre("Sans contexte", {0, 0, 100, 100});
  f.contexte = false;
  systeme_.ajouter(0x10, f);
  saisisseur_en_panne_ = true;
  // The grabber's error is the last resort failing, and it must keep its type.
  EXPECT_THROW(adaptateur_.capturer_fenetre(Fenetre{0x10, "", "", 0, 0, 100, 100}), ErreurSaisisseur);
}

TEST_F(Windows, Pointeur) {
  systeme_.pointeur = PointWindows{-1920, 300};
  const auto souris = adaptateur_.position_souris();
  ASSERT_TRUE(souris);
  EXPECT_EQ(souris->x, -1920);
  EXPECT_EQ(souris->y, 300);
  // A position that cannot be read gives no pointer, instead of 0, 0.
  systeme_.pointeur.reset();
  EXPECT_FALSE(adaptateur_.position_souris());
}

// Set once when the adapter loads, before anything is measured; no
// permission to check and no display names on Windows.
TEST_F(Windows, ConscienceDpiUneSeuleFoisEtReglagesParDefaut) {
  // Already 1 before any call is made, so the constructor did it.
  EXPECT_EQ(systeme_.trace.conscience_dpi, 1);
  systeme_.ajouter(0x10, fenetre("Fenêtre", {0, 0, 100, 100}));
  adaptateur_.lister_fenetres();
  adaptateur_.capturer_fenetre(Fenetre{0x10, "", "", 0, 0, 100, 100});
  adaptateur_.position_souris();
  // Listing, capturing and reading the pointer must not set it again.
  EXPECT_EQ(systeme_.trace.conscience_dpi, 1);
  EXPECT_EQ(adaptateur_.autorisation_ecran(), true);
  EXPECT_TRUE(adaptateur_.noms_ecrans().empty());
}

}  // namespace
}  // namespace quillax::capture
