/*
 * Checks screen and window capture on X11 against views obtained another way: the computed test
 * card, xwininfo, and a direct grab of the screen. Window tests open real xmessage windows, then
 * look them up by X identifier in the system's listing. Where a picture is compared,
 * capture_conforme repeats the capture until it agrees with the screen, which absorbs drawing and
 * placement delays. Expected sizes and positions rest on a 1280x800 screen.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <thread>

#include "bureau_x11.hpp"
#include "capture/erreurs.hpp"
#include "plateformes/linux.hpp"
#include "plateformes/systeme.hpp"
#include "plateformes/x11/saisisseur_x11.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::capture {
namespace {

using test::outil;

// Asks for a fresh listing at each call, so the bounds are current; nothing is returned when the
// listing leaves the window out.
std::optional<Fenetre> trouver(std::int64_t id) {
  for (const Fenetre& f : noyau_du_systeme().lister_fenetres())
    if (f.id == id) return f;
  return std::nullopt;
}

// Dimensions are compared as well as bytes, since a 300x200 and a 200x300 image hold the same
// number of them.
bool meme_image(const Image& a, const Image& b) {
  return a.largeur == b.largeur && a.hauteur == b.hauteur && a.canaux == b.canaux && a.octets == b.octets;
}

// What the whole desktop shows at the window's place, clipped to the screen.
Image ecran_sous(const Fenetre& f) {
  return en_rgb(SaisisseurX11().saisir(Zone{f.gauche, f.haut, f.largeur, f.hauteur}));
}

// Bounds and capture from the same successful attempt, so a test can derive the expected image
// size from the bounds.
struct CaptureVerifiee {
  Fenetre fenetre;
  ResultatCapture resultat;
};

// The window's capture once it equals what the screen shows at the window's
// listed bounds right after; a window still being drawn or placed is waited for.
std::optional<CaptureVerifiee> capture_conforme(std::int64_t id) {
  const auto echeance = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  while (std::chrono::steady_clock::now() < echeance) {
    // Capture, listing and screen grab follow one another; if the window moves in between, the
    // images differ and another round starts. An exception from the capture is not caught and ends
    // the wait.
    ResultatCapture r = noyau_du_systeme().capturer_fenetre(id);
    const auto fenetre = trouver(id);
    if (fenetre && meme_image(r.image, ecran_sous(*fenetre))) return CaptureVerifiee{*fenetre, std::move(r)};
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  return std::nullopt;
}

class LinuxX11 : public ::testing::Test {
 protected:
  test::Xvfb xvfb_;
  test::DossierTemporaire dossier_;
};

TEST_F(LinuxX11, CaptureDEcranParIndice) {
  test::afficher_fond(test::mire(1280, 800), dossier_.chemin());
  // Splits the single screen into two logical monitors side by side, each 640 pixels wide, the
  // second starting at x = 640.
  outil({"xrandr", "--setmonitor", "GAUCHE", "640/169x800/211+0+0", "screen"});
  outil({"xrandr", "--setmonitor", "DROITE", "640/169x800/211+640+0", "none"});
  const Image mire = test::mire(1280, 800);

  struct Cas {
    std::int64_t ecran;
    const char* source;
    int gauche;
    int largeur;
  };
  // Index 0 is the whole desktop, 1 and 2 are the monitors, and 7, which matches no monitor, is
  // expected to give the first.
  const Cas cas[] = {
      {0, "Bureau complet", 0, 1280},
      {1, "Écran 1 (640x800)", 0, 640},
      {2, "Écran 2 (640x800)", 640, 640},
      {7, "Écran 1 (640x800)", 0, 640},
  };
  for (const auto& c : cas) {
    const ResultatCapture r = noyau_du_systeme().capturer_ecran(c.ecran);
    EXPECT_EQ(r.source, c.source) << c.ecran;
    EXPECT_DOUBLE_EQ(r.echelle, 1.0);
    ASSERT_EQ(r.image.largeur, c.largeur) << c.ecran;
    ASSERT_EQ(r.image.hauteur, 800) << c.ecran;
    // Corners and centre are read in the capture's own coordinates, then shifted by the monitor's
    // left edge. On screen 2, x = 639 must show the card's column 1279, 0xFF0040 on the top row,
    // where screen 1 has 0x7F0020.
    for (const auto& [x, y] : {std::pair{0, 0}, {c.largeur - 1, 0}, {c.largeur / 2, 400}, {c.largeur - 1, 799}})
      EXPECT_EQ(test::pixel(r.image, x, y), test::pixel(mire, c.gauche + x, y)) << c.ecran << " " << x << "," << y;
  }
}

TEST_F(LinuxX11, FenetreListeeAvecSonTitreEtCapturee) {
  // The runs of two and three spaces show whether the listing keeps the title intact instead of
  // splitting it on blanks.
  const auto ouverte = test::ouvrir_fenetre(xvfb_, "a  b   c", "300x200+50+60");
  const auto fenetre = trouver(ouverte.id);
  ASSERT_TRUE(fenetre);
  EXPECT_EQ(fenetre->titre, "a  b   c");
  EXPECT_EQ(fenetre->application, "xmessage");
  EXPECT_EQ(fenetre->largeur, 300);
  EXPECT_EQ(fenetre->hauteur, 200);
  // The content's place, not the one wmctrl gives for a decorated window.
  const test::PlaceFenetre place = test::place_xwininfo(ouverte.id);
  EXPECT_EQ(fenetre->gauche, place.gauche);
  EXPECT_EQ(fenetre->haut, place.haut);

  const auto capture = capture_conforme(ouverte.id);
  ASSERT_TRUE(capture) << "capture différente de l'écran";
  EXPECT_EQ(capture->resultat.source, "xmessage · a  b   c");
  EXPECT_DOUBLE_EQ(capture->resultat.echelle, 1.0);
  EXPECT_EQ(capture->resultat.image.largeur, 300);
  EXPECT_EQ(capture->resultat.image.hauteur, 200);
}

TEST_F(LinuxX11, PetitesFenetresEtProcessusFinis) {
  const pid_t fini = fork();
  // _exit leaves the child without running the exit handlers or flushing the buffers inherited
  // from the test process.
  if (fini == 0) _exit(0);
  // Reaping the child removes its process entry, so the identifier the window announces no longer
  // leads to an application name.
  waitpid(fini, nullptr, 0);
  const auto orpheline = test::ouvrir_fenetre(xvfb_, "orpheline", "200x150+10+10", fini);
  const auto petite = test::ouvrir_fenetre(xvfb_, "petite", "100x40+400+10");

  const auto listee = trouver(orpheline.id);
  ASSERT_TRUE(listee);
  EXPECT_EQ(listee->application, "");
  EXPECT_EQ(listee->titre, "orpheline");
  // ouvrir_fenetre returned only after wmctrl listed this window, so its absence here comes from
  // the capture listing, not from a delay.
  EXPECT_FALSE(trouver(petite.id));
}

TEST_F(LinuxX11, FenetreEnPartieHorsEcranCaptureePourSaPartieVisible) {
  const auto ouverte = test::ouvrir_fenetre(xvfb_, "au bord", "400x300+100+100");
  // The right edge lands near 1500 and the bottom near 950. Even 50 pixels short on both axes, the
  // window still crosses both screen edges.
  test::deplacer_fenetre(ouverte, 1100, 650);
  const auto capture = capture_conforme(ouverte.id);
  ASSERT_TRUE(capture) << "capture différente de l'écran";
  const Fenetre& fenetre = capture->fenetre;
  ASSERT_GT(fenetre.gauche + fenetre.largeur, 1280);
  ASSERT_GT(fenetre.haut + fenetre.hauteur, 800);
  // Computed from the listed position, as the frame shifts the content from the place asked. The
  // listed bounds stay whole; only the image is cut.
  EXPECT_EQ(capture->resultat.image.largeur, 1280 - fenetre.gauche);
  EXPECT_EQ(capture->resultat.image.hauteur, 800 - fenetre.haut);
}

TEST_F(LinuxX11, FenetreHorsEcranEchecDeCapture) {
  AdaptateurLinux adaptateur(ouvrir_saisisseur_linux);
  try {
    // The description is made by hand and lies entirely beyond the screen, so no real window is
    // needed.
    adaptateur.capturer_fenetre(Fenetre{1, "loin", "x", 5000, 5000, 300, 200});
    ADD_FAILURE() << "capture hors de l'écran";
  } catch (const ErreurCapture& e) {
    EXPECT_TRUE(std::string(e.what()).starts_with("Capture de la fenêtre impossible: ")) << e.what();
  }
}

TEST_F(LinuxX11, FenetreFermeeIntrouvable) {
  const auto ouverte = test::ouvrir_fenetre(xvfb_, "ephemere", "200x150+10+10");
  test::fermer_fenetre(ouverte);
  // The wait in fermer_fenetre matters: the identifier must be gone from the window manager's list
  // before the capture is tried.
  EXPECT_THROW(noyau_du_systeme().capturer_fenetre(ouverte.id), CaptureIntrouvable);
}

}  // namespace
}  // namespace quillax::capture
