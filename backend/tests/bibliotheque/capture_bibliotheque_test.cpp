/*
 * Checks screen grabs, temporary captures, the clipboard and the order of disk writes with an
 * engine that runs on a private virtual X display. Requests go in over HTTP, and the effects are
 * then observed from outside: stored files are read from the data folder, the clipboard is queried
 * with xclip, and system calls are read from a journal kept by a preloaded library. Tests that
 * need a special environment for the engine build their own display and engine instead of using
 * the fixture, because the environment is passed in at construction.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <vector>

#include "base/base64.hpp"
#include "base/fichiers.hpp"
#include "config/donnees.hpp"
#include "services/executer.hpp"
#include "services/images.hpp"
#include "support/bibliotheque.hpp"
#include "support/xvfb.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

using test::chemin;
using test::json;

// A file that cannot be read gives an empty string, which then fails the comparison with real
// content.
std::string lire(const fs::path& p) { return lire_fichier(p).value_or(""); }

// An engine serving a private X display of 640 x 480.
class CaptureX11 : public ::testing::Test {
 protected:
  // Must stay declared before moteur_: members are built in order and destroyed in reverse, so the
  // display is there before the engine and outlives it.
  test::Xvfb xvfb_{test::OptionsXvfb{640, 480}};
  test::MoteurAuthentifie moteur_;
};

TEST_F(CaptureX11, CorpsVideCaptureLEcran1) {
  // An empty body stands for the defaults: full mode, display 1, kept in the library.
  auto r = moteur_.post_brut("/api/captures", "", "application/json");
  ASSERT_TRUE(r);
  ASSERT_EQ(r->status, 201) << r->body;
  const Json fiche = json(r);
  EXPECT_EQ(fiche["mode"], "plein");
  EXPECT_EQ(fiche["ecran"], "Écran 1 (640x480)");
  EXPECT_EQ(fiche["largeur"], 640);
  EXPECT_EQ(fiche["echelle"], 1.0);
  EXPECT_EQ(fiche["ephemere"], false);
  EXPECT_EQ(json(moteur_.get("/api/captures/derniere"))["id"], fiche["id"]);
  EXPECT_EQ(fiche["ecran_saisi"], 1);
  // ecran_saisi belongs to the reply of the capture itself and is absent when the record is read
  // again.
  EXPECT_FALSE(json(moteur_.get(chemin(fiche))).contains("ecran_saisi")) << "pas un membre de la fiche";

  auto zone = moteur_.post("/api/captures", Json{{"mode", "zone"}});
  EXPECT_EQ(zone->status, 400);
  EXPECT_EQ(json(zone)["erreur"], "Mode inconnu: zone (plein ou fenetre).");
  auto fenetre = moteur_.post("/api/captures", Json{{"mode", "fenetre"}, {"fenetre", 12345}});
  EXPECT_EQ(fenetre->status, 404);
  EXPECT_EQ(json(fenetre)["erreur"], "Fenêtre introuvable (elle a peut-être été fermée).");
  // Still the first capture alone: neither the unknown mode nor the missing window left a record.
  EXPECT_EQ(json(moteur_.get("/api/captures"))["captures"].size(), 1u);
}

// A display that does not exist: display 1 is grabbed, and the reply says so.
TEST_F(CaptureX11, EcranAbsentLaReponseDitLEcranSaisi) {
  const struct {
    Json ecran;
    int saisi;
  } cas[] = {{7, 1}, {0, 0}, {"1", 1}, {-3, 1}};
  // Displays 7 and -3 do not exist and fall back to 1. 0 is a valid choice, the whole desktop, and
  // is reported as 0. The text "1" ends on display 1 as well.
  for (const auto& c : cas) {
    const Json fiche = json(moteur_.post("/api/captures", Json{{"ecran", c.ecran}, {"ephemere", true}}));
    EXPECT_EQ(fiche["ecran_saisi"], c.saisi) << c.ecran.dump();
  }
}

TEST_F(CaptureX11, CaptureTemporaireCacheeJusquALaRetouche) {
  const Json gardee = json(moteur_.post("/api/captures", Json::object()));
  auto r = moteur_.post("/api/captures", Json{{"ephemere", true}, {"ecran", 0}});
  ASSERT_EQ(r->status, 201);
  const Json temporaire = json(r);
  EXPECT_EQ(temporaire["ephemere"], true);
  EXPECT_EQ(temporaire["ecran"], "Bureau complet");
  // The temporary capture is left out of the list and of the latest capture, yet it can be reached
  // by its id.
  EXPECT_EQ(json(moteur_.get("/api/captures"))["captures"].size(), 1u);
  EXPECT_EQ(json(moteur_.get("/api/captures/derniere"))["id"], gardee["id"]);
  EXPECT_EQ(json(moteur_.get(chemin(temporaire)))["id"], temporaire["id"]);
  // Made for the area selector to decode at once: no thumbnail, same pixels.
  const std::string brut = lire(config::resoudre(temporaire["fichier"].get<std::string>()));
  EXPECT_EQ(moteur_.get(chemin(temporaire, "/image"))->body, brut);
  const Image decodee = images::decoder(brut);
  EXPECT_EQ(decodee.largeur, 640);
  // One is display 1 and the other the whole desktop, which are the same 640 x 480 pixels when
  // there is a single display. Pixels are compared after decoding, since the two files may be
  // encoded differently.
  EXPECT_EQ(decodee.octets, images::decoder(lire(config::resoudre(gardee["fichier"].get<std::string>()))).octets);
  EXPECT_FALSE(fs::exists(config::resoudre(temporaire["vignette"].get<std::string>())));

  // Cropping the temporary capture replaces it.
  auto zone = moteur_.post(chemin(temporaire, "/recadrer"), Json{{"x", 10}, {"y", 20}, {"largeur", 30}, {"hauteur", 40}});
  ASSERT_EQ(zone->status, 201) << zone->body;
  // The crop takes over the screen label of its source.
  EXPECT_EQ(json(zone)["ecran"], "Bureau complet");
  EXPECT_EQ(json(zone)["largeur"], 30);
  EXPECT_EQ(moteur_.get(chemin(temporaire))->status, 404);
  EXPECT_FALSE(fs::exists(config::resoudre(temporaire["fichier"].get<std::string>())));
  EXPECT_FALSE(fs::exists(config::resoudre(temporaire["vignette"].get<std::string>())));

  // Annotating another temporary capture makes it part of the library.
  const Json autre = json(moteur_.post("/api/captures", Json{{"ephemere", true}}));
  const std::string png = lire(config::resoudre(autre["fichier"].get<std::string>()));
  auto annotee = moteur_.post(chemin(autre, "/annoter"), Json{{"image", encoder_base64(png)}});
  ASSERT_EQ(annotee->status, 200) << annotee->body;
  // Unlike the crop, the annotation keeps the same record and turns off its temporary flag.
  EXPECT_EQ(json(annotee)["ephemere"], false);
  // Three in the list: the first kept capture, the crop and the annotated one.
  EXPECT_EQ(json(moteur_.get("/api/captures"))["captures"].size(), 3u);
}

TEST_F(CaptureX11, PressePapiersTientLeVraiPng) {
  const Json fiche = moteur_.importer(test::motif(32, 24));
  auto r = moteur_.post(chemin(fiche, "/presse-papiers"), Json::object());
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json(r), (Json{{"ok", true}}));
  // Read back with a separate program, as another application would paste it. The bytes must equal
  // the stored file, not merely decode to the same image.
  const auto lu = executer({"xclip", "-selection", "clipboard", "-t", "image/png", "-o"}, 10s);
  ASSERT_EQ(lu.code, 0) << lu.erreurs;
  EXPECT_EQ(lu.sortie, lire(config::resoudre(fiche["fichier"].get<std::string>())));
}

// A damaged file is refused before the clipboard is touched: what the user
// copied before stays there, and no broken image/png is offered.
TEST_F(CaptureX11, CopieDUneCaptureEndommageeLaissePressePapiersIntact) {
  // Puts known text on the clipboard first, through the standard input of xclip, so that any later
  // change can be noticed.
  ASSERT_EQ(executer({"xclip", "-selection", "clipboard", "-i"}, 10s, "texte d'avant").code, 0);
  const Json fiche = moteur_.importer(test::motif(32, 24));
  std::string hasard(30'000, '\0');
  std::mt19937 generateur(3);
  for (char& c : hasard) c = static_cast<char>(generateur());
  // Overwrites the stored file behind the engine's back while the record stays as it was.
  std::ofstream(config::resoudre(fiche["fichier"].get<std::string>()), std::ios::binary | std::ios::trunc) << hasard;

  auto r = moteur_.post(chemin(fiche, "/presse-papiers"), Json::object());
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  EXPECT_EQ(json(r)["erreur"], images::IMAGE_CAPTURE_ILLISIBLE) << r->body;
  // TARGETS asks the clipboard's owner for the formats it offers, so an image would show up here
  // even before anyone pastes it.
  const auto cibles = executer({"xclip", "-selection", "clipboard", "-t", "TARGETS", "-o"}, 10s);
  EXPECT_EQ(cibles.sortie.find("image/png"), std::string::npos) << cibles.sortie;
  EXPECT_EQ(executer({"xclip", "-selection", "clipboard", "-o"}, 10s).sortie, "texte d'avant");
}

TEST(PressePapiersSansOutil, MessageDInstallationEtCopieAutoSansEchec) {
  test::Xvfb xvfb({320, 200});
  test::DossierTemporaire vide;
  test::OptionsMoteur options;
  // With PATH reduced to an empty folder, the engine finds no clipboard command to run.
  options.environnement = {{"PATH", vide.chemin().string()}};
  test::MoteurAuthentifie moteur(options);
  const Json fiche = moteur.importer(test::motif(8, 8));
  auto r = moteur.post(chemin(fiche, "/presse-papiers"), Json::object());
  EXPECT_EQ(r->status, 500);
  EXPECT_NE(json(r)["erreur"].get<std::string>().find(
                "Installez xclip (X11) ou wl-clipboard (Wayland) pour copier les images au presse-papiers."),
            std::string::npos)
      << r->body;

  // With the automatic copy on, captures and crops are still stored and answered.
  moteur.put("/api/reglages", Json{{"copie_auto", "1"}});
  // The clipboard is as unusable as above, but here the copy is a side effect, so its failure must
  // not turn a stored capture into an error.
  auto capture = moteur.post("/api/captures", Json::object());
  ASSERT_EQ(capture->status, 201) << capture->body;
  EXPECT_EQ(moteur.post(chemin(fiche, "/recadrer"), Json{{"x", 0}, {"y", 0}, {"largeur", 2}, {"hauteur", 2}})->status,
            201);
}

// Splits the journal into lines, in the order in which the calls were logged.
std::vector<std::string> lignes_de(const std::string& texte) {
  std::vector<std::string> lignes;
  std::istringstream flux(texte);
  for (std::string ligne; std::getline(flux, ligne);) lignes.push_back(ligne);
  return lignes;
}

// The file written under its temporary name is flushed, renamed into place,
// then its folder flushed, in this order.
::testing::AssertionResult ecrit_durablement(const std::vector<std::string>& lignes, const fs::path& dossier,
                                             const std::string& nom) {
  // Prefix of the temporary name: a dot, the final name, a dot, then an ending that is left open.
  // For a.png it matches files starting with .a.png. in the same folder.
  const std::string provisoire = (dossier / ("." + nom + ".")).string();
  // Searches forward from a given position. Starting each search where the previous one ended is
  // what checks the order.
  const auto suivante = [&](auto depuis, auto condition) { return std::find_if(depuis, lignes.end(), condition); };
  const auto vidage = suivante(lignes.begin(), [&](const std::string& l) { return l.rfind("fdatasync " + provisoire, 0) == 0; });
  if (vidage == lignes.end()) return ::testing::AssertionFailure() << nom << " jamais vidé sur le disque";
  // Dropping the 10 characters of "fdatasync " leaves the exact temporary path, so the rename must
  // concern the very file that was flushed.
  const std::string renommage = "rename " + vidage->substr(10) + " " + (dossier / nom).string();
  const auto place = suivante(vidage, [&](const std::string& l) { return l == renommage; });
  if (place == lignes.end()) return ::testing::AssertionFailure() << nom << " renommé avant d'être vidé";
  if (suivante(place, [&](const std::string& l) { return l == "fsync " + dossier.string(); }) == lignes.end())
    return ::testing::AssertionFailure() << "dossier de " << nom << " non vidé après le renommage";
  return ::testing::AssertionSuccess();
}

// Kept captures are on the disk before their record; temporary ones, deleted
// within seconds, are not flushed.
TEST(DurabiliteX11, CapturesGardeesSurLeDisqueAvantLeurFiche) {
  test::Xvfb xvfb{test::OptionsXvfb{640, 480}};
  test::DossierTemporaire dossier;
  const fs::path journal = dossier.chemin() / "espion.txt";
  test::OptionsMoteur options;
  // LD_PRELOAD puts the spy library in front of the C library in the engine's process, and the
  // second variable gives it the path of its journal.
  options.environnement = {{"LD_PRELOAD", QUILLAX_ESPION_SYNC}, {"QUILLAX_ESPION", journal.string()}};
  test::MoteurAuthentifie moteur(std::move(options));
  const Json temporaire = json(moteur.post("/api/captures", Json{{"ephemere", true}}));
  auto recadree = moteur.post(chemin(temporaire, "/recadrer"), Json{{"x", 0}, {"y", 0}, {"largeur", 10}, {"hauteur", 10}});
  ASSERT_EQ(recadree->status, 201) << recadree->body;
  const Json importee = moteur.importer(test::motif(8, 6));

  const auto lignes = lignes_de(lire(journal));
  // Journal lines are compared as text, so symbolic links in the folder's path are resolved first.
  const fs::path donnees = fs::canonical(moteur.isole().donnees());
  // The crop counts as kept although its source was temporary. For both records, the image and its
  // thumbnail must follow the full sequence.
  for (const Json& fiche : {json(recadree), importee})
    for (const char* sous_dossier : {"captures", "vignettes"})
      EXPECT_TRUE(ecrit_durablement(lignes, donnees / sous_dossier, fiche["uuid"].get<std::string>() + ".png"));
  const std::string uuid = temporaire["uuid"];
  // The crop has a uuid of its own, so its flushes do not match the temporary capture's.
  EXPECT_TRUE(std::none_of(lignes.begin(), lignes.end(), [&](const std::string& l) {
    return l.rfind("fdatasync", 0) == 0 && l.find(uuid) != std::string::npos;
  }));
}

}  // namespace
}  // namespace quillax
