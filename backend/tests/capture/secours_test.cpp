/*
 * Tests the fallback that takes full-screen pictures through command-line tools, using small shell
 * scripts in place of the real ones. The fixture points PATH and TMPDIR at its own folders, and
 * each script records its arguments in a file, so a test can tell which tools ran and how. Later
 * tests check that the core and the Linux adapter turn to these fallbacks under Wayland.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "base/fichiers.hpp"
#include "base/session.hpp"
#include "capture/core.hpp"
#include "capture/erreurs.hpp"
#include "capture/secours.hpp"
#include "plateformes/linux.hpp"
#include "services/images.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax::capture {
namespace {

namespace fs = std::filesystem;

// A missing file and an empty one both read as "", so whether a tool ran at all is checked with
// fs::exists.
std::string lire(const fs::path& chemin) { return lire_fichier(chemin).value_or(""); }

// A PATH holding only stand-in screenshot tools, and a TMPDIR of its own to
// see that every temporary file is gone afterwards. The Wayland session named
// has no compositor and no session bus: the user's own never answer here.
class OutilsFactices : public ::testing::Test {
 protected:
  OutilsFactices()
      : path_("PATH", (dossier_.chemin() / "bin").string()),
        tmpdir_("TMPDIR", (dossier_.chemin() / "tmp").string()),
        wayland_("WAYLAND_DISPLAY", "wayland-0") {
    fs::create_directory(dossier_.chemin() / "bin");
    fs::create_directory(dossier_.chemin() / "tmp");
    // 3 × 2 pixels of three bytes make 18. PNG is lossless, so a test can compare the decoded
    // bytes exactly.
    std::ofstream(image_, std::ios::binary) << images::encoder_png(Image{3, 2, 3, std::vector<std::uint8_t>(18, 77)});
  }

  // A tool that records its arguments, runs `corps` (with $cible the last
  // argument) and exits with `code`.
  void outil(const std::string& nom, const std::string& corps, int code = 0) {
    const fs::path chemin = dossier_.chemin() / "bin" / nom;
    // The loop does nothing but leave the last argument in $cible. The arguments are written
    // before `corps` runs, one per line, so even a tool that fails leaves its record.
    std::ofstream(chemin) << "#!/bin/sh\n"
                          << "for cible; do :; done\n"
                          << "printf '%s\\n' \"$@\" > " << appels(nom) << "\n"
                          << corps << "\n"
                          << "exit " << code << "\n";
    fs::permissions(chemin, fs::perms::owner_all);
  }
  void outil_qui_reussit(const std::string& nom) { outil(nom, "/bin/cp " + image_.string() + " \"$cible\""); }

  fs::path appels(const std::string& nom) const { return dossier_.chemin() / (nom + ".appels"); }
  bool tmp_vide() const { return fs::is_empty(dossier_.chemin() / "tmp"); }

  // Catches only capture errors, so any other exception still fails the test. A capture that
  // succeeds is recorded as a failure, and "" is returned to let the test finish.
  std::string message_echec() {
    try {
      capturer_plein_secours();
    } catch (const ErreurCapture& e) {
      return e.what();
    }
    ADD_FAILURE() << "la capture a réussi";
    return "";
  }

  // Must stay the first member: image_ and the variables below it are initialized from its path,
  // in order of declaration.
  test::DossierTemporaire dossier_;
  fs::path image_ = dossier_.chemin() / "ecran.png";
  test::VariableTemporaire path_;
  test::VariableTemporaire tmpdir_;
  test::VariableTemporaire wayland_;
  test::VariableTemporaire execution_{"XDG_RUNTIME_DIR", dossier_.chemin().string()};
  test::VariableTemporaire bus_{"DBUS_SESSION_BUS_ADDRESS", std::nullopt};
  test::VariableTemporaire affichage_{"DISPLAY", std::nullopt};
};

TEST_F(OutilsFactices, SpectacleSeulAvecSesArgumentsEtUnFichierTemporaireSupprime) {
  outil_qui_reussit("spectacle");
  const Image image = capturer_plein_secours();
  EXPECT_EQ(image.largeur, 3);
  EXPECT_EQ(image.hauteur, 2);
  EXPECT_EQ(image.octets, std::vector<std::uint8_t>(18, 77));

  std::istringstream arguments(lire(appels("spectacle")));
  std::vector<std::string> lus;
  for (std::string a; std::getline(arguments, a);) lus.push_back(a);
  // Three options, then the output file, which must be a .png in TMPDIR and be gone once the image
  // is read.
  ASSERT_EQ(lus.size(), 4u);
  EXPECT_EQ(std::vector<std::string>(lus.begin(), lus.begin() + 3), (std::vector<std::string>{"-b", "-n", "-o"}));
  EXPECT_EQ(fs::path(lus[3]).parent_path(), dossier_.chemin() / "tmp");
  EXPECT_EQ(fs::path(lus[3]).extension(), ".png");
  EXPECT_FALSE(fs::exists(lus[3]));
  EXPECT_TRUE(tmp_vide());
}

TEST_F(OutilsFactices, AucunOutil) {
  const std::string message = message_echec();
  EXPECT_EQ(message, std::string(MESSAGE_AUCUN_OUTIL) + "aucun outil trouvé");
  EXPECT_TRUE(message.ends_with("aucun outil trouvé"));
}

TEST_F(OutilsFactices, ChaqueEchecNoteDansLOrdre) {
  // Exit code 0 is not enough: a tool that writes no file is noted as "code 0". The text after
  // "import: " is left open, since there the tool wrote a file that is not an image.
  outil("grim", "", 3);
  outil("gnome-screenshot", "");                            // exits 0, writes nothing
  outil("import", "printf 'pas une image' > \"$cible\"");  // writes garbage
  const std::string message = message_echec();
  EXPECT_TRUE(message.starts_with(std::string(MESSAGE_AUCUN_OUTIL) + "grim: code 3; gnome-screenshot: code 0; import: "))
      << message;
  EXPECT_TRUE(lire(appels("grim")).starts_with("-t\npng\n"));
  EXPECT_TRUE(lire(appels("gnome-screenshot")).starts_with("-f\n"));
  EXPECT_TRUE(lire(appels("import")).starts_with("-window\nroot\n"));
  EXPECT_TRUE(tmp_vide());
}

TEST_F(OutilsFactices, LePremierQuiReussitArreteLaRecherche) {
  outil("grim", "", 1);
  outil_qui_reussit("gnome-screenshot");
  outil_qui_reussit("spectacle");
  EXPECT_EQ(capturer_plein_secours().largeur, 3);
  EXPECT_TRUE(fs::exists(appels("grim")));
  // A script writes its record each time it runs, so the missing file shows that spectacle was not
  // called once gnome-screenshot had succeeded.
  EXPECT_FALSE(fs::exists(appels("spectacle")));
  EXPECT_TRUE(tmp_vide());
}

// Under Wayland the X11 grabber is never used, even where XWayland would
// answer: without a compositor to reach, displays and full captures come from
// the fallbacks.
TEST_F(OutilsFactices, SousWaylandLeNoyauPasseAuxSecours) {
  outil_qui_reussit("spectacle");
  AdaptateurLinux adaptateur(ouvrir_saisisseur_linux);
  Noyau noyau(adaptateur, ouvrir_saisisseur_linux, [](std::chrono::seconds) {}, config::Systeme::Autre);

  const auto ecrans = noyau.lister_ecrans();
  ASSERT_EQ(ecrans.size(), 1u);
  EXPECT_EQ(en_json(ecrans[0]).dump(), R"({"id":0,"gauche":0,"haut":0,"largeur":0,"hauteur":0,"principal":true})");

  const ResultatCapture r = noyau.capturer_ecran(2);
  EXPECT_EQ(r.source, "Bureau (Wayland)");
  EXPECT_EQ(r.ecran_saisi, std::nullopt) << "le bureau entier, sans écran connu";
  EXPECT_DOUBLE_EQ(r.echelle, 1.0);
  EXPECT_EQ(r.image.largeur, 3);
  EXPECT_TRUE(tmp_vide());

  try {
    // Called on the adapter directly. A working screenshot tool does not help here: the fallback
    // takes the whole desktop, not one window.
    adaptateur.capturer_fenetre(Fenetre{1, "t", "a", 0, 0, 100, 100});
    ADD_FAILURE() << "capture de fenêtre sous Wayland";
  } catch (const ErreurCapture& e) {
    EXPECT_EQ(e.what(), std::string(MESSAGE_FENETRE_WAYLAND));
  }
}

TEST_F(OutilsFactices, ListeDeFenetresVideSansWmctrlOuQuandIlEchoue) {
  AdaptateurLinux adaptateur(ouvrir_saisisseur_linux);
  EXPECT_TRUE(adaptateur.lister_fenetres().empty());
  // This tool prints a window line but exits with 1, so its output must be ignored. Before this
  // line wmctrl is not in PATH at all, and the list is empty then too.
  outil("wmctrl", "echo '0x01 0 1 0 0 500 500 vm Fenêtre'", 1);
  EXPECT_TRUE(adaptateur.lister_fenetres().empty());
  EXPECT_EQ(lire(appels("wmctrl")), "-lpG\n");
}

TEST(Wayland, DetecteSeulementUneValeurNonVide) {
  struct Cas {
    std::optional<std::string> valeur;
    bool attendu;
  };
  // An empty variable counts as no Wayland session, just like an unset one.
  const Cas cas[] = {{std::nullopt, false}, {"", false}, {"wayland-0", true}};
  for (const auto& c : cas) {
    // Lives for one turn of the loop, so one case does not leave its value to the next.
    test::VariableTemporaire wayland("WAYLAND_DISPLAY", c.valeur);
    EXPECT_EQ(_wayland(), c.attendu) << c.valeur.value_or("(absente)");
  }
}

}  // namespace
}  // namespace quillax::capture
