/*
 * Checks grabs from an X server pixel by pixel, against a test pattern shown as the background of
 * a virtual Xvfb display. The fixture starts the server and builds the pattern, and the tests that
 * compare pixels call montrer_mire before they grab. A grab then goes through en_rgb and meets the
 * same zone cut from the pattern by recadrer, with memes_pixels naming the first difference. The
 * other tests cover monitor geometry, clipping at the screen edge, parallel connections, and a
 * server that dies, is replaced or is absent.
 */
#include <gtest/gtest.h>

#include <memory>
#include <thread>

#include "bureau_x11.hpp"
#include "plateformes/x11/saisisseur_x11.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::capture {

// How gtest shows a zone: X geometry.
void PrintTo(const Zone& z, std::ostream* flux) {
  *flux << z.largeur << "x" << z.hauteur << "+" << z.gauche << "+" << z.haut;
}

namespace {

using test::mire;
using test::outil;

// There is no clipping here: the zone must already lie inside the image, which is why the clipping
// test passes its expected visible zone rather than the requested one.
Image recadrer(const Image& image, const Zone& zone) {
  Image part{zone.largeur, zone.hauteur, 3, {}};
  for (int y = zone.haut; y < zone.haut + zone.hauteur; ++y) {
    // Rows are packed at three bytes a pixel. For zone {13, 17, ...} in a 1280-wide image the
    // first row starts at (17 * 1280 + 13) * 3 = 65319.
    const auto debut = image.octets.begin() + (static_cast<std::ptrdiff_t>(y) * image.largeur + zone.gauche) * 3;
    part.octets.insert(part.octets.end(), debut, debut + zone.largeur * 3);
  }
  return part;
}

// Exact comparison, reporting the first pixel that differs rather than megabytes of bytes.
::testing::AssertionResult memes_pixels(const Image& vue, const Image& attendue) {
  // Sizes come first because the loops below use the coordinates of one image to index both.
  if (vue.largeur != attendue.largeur || vue.hauteur != attendue.hauteur)
    return ::testing::AssertionFailure() << "taille " << vue.largeur << "x" << vue.hauteur << " au lieu de "
                                         << attendue.largeur << "x" << attendue.hauteur;
  for (int y = 0; y < vue.hauteur; ++y)
    for (int x = 0; x < vue.largeur; ++x)
      if (test::pixel(vue, x, y) != test::pixel(attendue, x, y))
        return ::testing::AssertionFailure() << "pixel (" << x << ", " << y << "): " << std::hex
                                             << test::pixel(vue, x, y) << " au lieu de " << test::pixel(attendue, x, y);
  return ::testing::AssertionSuccess();
}

class SaisisseurX11Test : public ::testing::Test {
 protected:
  void montrer_mire() { test::afficher_fond(mire_, dossier_.chemin()); }

  // Declared first, so the server is running before the other members are built and stops after
  // they are gone.
  test::Xvfb xvfb_;
  test::DossierTemporaire dossier_;
  Image mire_ = mire(1280, 800);
};

TEST_F(SaisisseurX11Test, UnSeulEcran) {
  // The first zone is the box around all monitors and the monitors follow, so a single screen
  // appears twice.
  EXPECT_EQ(SaisisseurX11().moniteurs(), (std::vector<Zone>{{0, 0, 1280, 800}, {0, 0, 1280, 800}}));
}

TEST_F(SaisisseurX11Test, EcransLogiquesDansLOrdreDuServeurEtLeurBoiteEnglobante) {
  outil({"xrandr", "--setmonitor", "GAUCHE", "600/159x500/132+40+300", "screen"});
  outil({"xrandr", "--setmonitor", "DROITE", "500/132x700/185+640+20", "none"});
  // The box runs from the smallest left and top (40, 20) to the largest right and bottom: max(640,
  // 1140) - 40 = 1100 wide, max(800, 720) - 20 = 780 high.
  EXPECT_EQ(SaisisseurX11().moniteurs(),
            (std::vector<Zone>{{40, 20, 1100, 780}, {40, 300, 600, 500}, {640, 20, 500, 700}}));
}

TEST_F(SaisisseurX11Test, PixelsExactsParChaqueTransfert) {
  montrer_mire();
  for (Transfert transfert : {Transfert::Partage, Transfert::Simple, Transfert::Automatique}) {
    SCOPED_TRACE(static_cast<int>(transfert));
    SaisisseurX11 saisisseur(transfert);
    // The full grab comes before the small one on the same grabber, so anything kept from the
    // larger grab must not leak into the next.
    EXPECT_TRUE(memes_pixels(en_rgb(saisisseur.saisir({0, 0, 1280, 800})), mire_));
    const Zone zone{13, 17, 100, 51};
    const Saisie saisie = saisisseur.saisir(zone);
    // Four bytes a pixel with no row padding: 20400 bytes.
    EXPECT_EQ(saisie.bgrx.size(), 100u * 51 * 4);
    EXPECT_TRUE(memes_pixels(en_rgb(saisie), recadrer(mire_, zone)));
  }
}

TEST_F(SaisisseurX11Test, ZoneRameneeALEcran) {
  montrer_mire();
  struct Cas {
    Zone demandee;
    Zone visible;
  };
  // Clipping keeps the part on screen: 200 columns from x = 1200 leave 1280 - 1200 = 80, and 100
  // columns from x = -30 leave 70 starting at 0.
  const Cas cas[] = {
      {{1200, 750, 200, 100}, {1200, 750, 80, 50}},
      {{-30, -20, 100, 100}, {0, 0, 70, 80}},
      {{-10, 5, 2000, 10}, {0, 5, 1280, 10}},
  };
  for (Transfert transfert : {Transfert::Partage, Transfert::Simple}) {
    SaisisseurX11 saisisseur(transfert);
    for (const auto& c : cas)
      EXPECT_TRUE(memes_pixels(en_rgb(saisisseur.saisir(c.demandee)), recadrer(mire_, c.visible))) << ::testing::PrintToString(c.demandee);
  }
  // Nothing visible is an error, not an empty image: one zone starts just past the last column,
  // one ends just before the first pixel, one has no width.
  for (const Zone dehors : {Zone{1280, 0, 10, 10}, Zone{-50, -50, 50, 50}, Zone{10, 10, 0, 5}})
    EXPECT_THROW(SaisisseurX11().saisir(dehors), ErreurSaisisseur) << ::testing::PrintToString(dehors);
}

TEST_F(SaisisseurX11Test, AppelsSimultanesSurDesConnexionsSeparees) {
  montrer_mire();
  std::vector<std::thread> fils;
  // Threads write to distinct int elements, which needs no lock; the shared pattern is only read.
  std::vector<int> justes(4, 0);
  for (int i = 0; i < 4; ++i)
    fils.emplace_back([&, i] {
      for (int n = 0; n < 5; ++n) {
        // The furthest zone ends at 600 x 400, well inside the screen, so recadrer stays in
        // bounds.
        const Zone zone{i * 100, n * 50, 300, 200};
        SaisisseurX11 saisisseur(i % 2 ? Transfert::Simple : Transfert::Partage);
        if (memes_pixels(en_rgb(saisisseur.saisir(zone)), recadrer(mire_, zone))) ++justes[i];
      }
    });
  for (auto& f : fils) f.join();
  EXPECT_EQ(justes, (std::vector<int>{5, 5, 5, 5}));
}

TEST_F(SaisisseurX11Test, ServeurPerduEchoueSansArreterLeProcessus) {
  SaisisseurX11 ouvert;
  // The grabber is connected before the server stops, so the next two calls meet a broken
  // connection, while the last one fails to connect at all. By default Xlib ends the process on a
  // lost connection; here it must become an exception.
  xvfb_.arreter();
  EXPECT_THROW(ouvert.saisir({0, 0, 10, 10}), ErreurSaisisseur);
  EXPECT_THROW(ouvert.moniteurs(), ErreurSaisisseur);
  EXPECT_THROW(SaisisseurX11(), ErreurSaisisseur);
}

// A grab keeps its shared segment for the next one; the server it was
// attached to may be gone by then, replaced by another on the same display.
TEST(SaisisseurX11Relance, SegmentGardeApresLeRemplacementDuServeur) {
  auto premier = std::make_unique<test::Xvfb>();
  SaisisseurX11(Transfert::Partage).saisir({0, 0, 1280, 800});
  // Copied now because the failure message needs it after the first server is destroyed.
  const std::string affichage = premier->affichage();
  premier.reset();

  test::Xvfb second;
  test::DossierTemporaire dossier;
  const Image image = mire(1280, 800);
  test::afficher_fond(image, dossier.chemin());
  const Zone zone{5, 6, 300, 200};
  EXPECT_TRUE(memes_pixels(en_rgb(SaisisseurX11(Transfert::Partage).saisir(zone)), recadrer(image, zone)))
      << affichage << " puis " << second.affichage();
}

TEST(SaisisseurX11SansServeur, InjoignableSansDisplay) {
  test::VariableTemporaire display("DISPLAY", std::nullopt);
  EXPECT_THROW(SaisisseurX11(), ErreurSaisisseur);
}

}  // namespace
}  // namespace quillax::capture
