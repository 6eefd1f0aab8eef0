/*
 * Checks what can be done to a stored capture over HTTP: cropping, annotating, exporting, and the
 * sentence returned when one of these fails. Images are generated with known pixels, so a result
 * can be decoded and compared point by point with its source. Failures are made real: files are
 * overwritten or removed in the data folder, and small tmpfs disks are filled or turned read-only
 * under the engine. Those disk tests need the right to mount and are skipped without it. The
 * naming of exports is also tested directly, with a fixed time and time zone.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <regex>

#include "base/base64.hpp"
#include "base/erreurs.hpp"
#include "base/fichiers.hpp"
#include "bibliotheque/db.hpp"
#include "config/donnees.hpp"
#include "config/jeton.hpp"
#include "routes/edition.hpp"
#include "services/images.hpp"
#include "support/bibliotheque.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::MoteurAuthentifie;

using test::chemin;
using test::json;

// Without a version in the request, the engine serves the annotated image when there is one, and
// the original otherwise.
Image image_de(MoteurAuthentifie& moteur, const Json& fiche) {
  return images::decoder(moteur.get(chemin(fiche, "/image"))->body);
}

// Returns one channel of one pixel from rows stored end to end. In an image 100 wide with 3
// channels, channel 1 of (15, 15) is at (15 * 100 + 15) * 3 + 1 = 4546. Nothing is checked: x, y
// and c must be inside the image.
std::uint8_t pixel(const Image& image, int x, int y, int c) {
  return image.octets[(static_cast<std::size_t>(y) * image.largeur + x) * image.canaux + c];
}

class Edition : public ::testing::Test {
 protected:
  MoteurAuthentifie moteur_;
};

TEST_F(Edition, RecadrageBorneLaZoneDansLImage) {
  const Json source = moteur_.importer(test::motif(1000, 800));
  struct Cas {
    const char* nom;
    Json zone;
    int x, y, largeur, hauteur;
  };
  // The corner is first brought inside the image, then the size is held between 1 and what
  // remains. With x = 1200 in a width of 1000, x becomes 999 and the width 1. With x = 990 and a
  // width of 100, 10 columns remain. Numbers lose their decimals, and text is accepted when it
  // holds a whole number, even with blanks or a plus sign.
  const Cas cas[] = {
      {"tout hors bornes", Json{{"x", -50}, {"y", 10}, {"largeur", 5000}, {"hauteur", 0}}, 0, 10, 1000, 1},
      {"x au-delà du bord", Json{{"x", 1200}, {"y", 0}, {"largeur", 10}, {"hauteur", 10}}, 999, 0, 1, 10},
      {"nombre à virgule", Json{{"x", 12.5}, {"y", 3.9}, {"largeur", 20}, {"hauteur", 5}}, 12, 3, 20, 5},
      {"textes entiers", Json{{"x", " 40 "}, {"y", "7"}, {"largeur", "+30"}, {"hauteur", "2"}}, 40, 7, 30, 2},
      {"en bas à droite", Json{{"x", 990}, {"y", 795}, {"largeur", 100}, {"hauteur", 100}}, 990, 795, 10, 5},
  };
  for (const auto& c : cas) {
    auto r = moteur_.post(chemin(source, "/recadrer"), c.zone);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->status, 201) << c.nom << ": " << r->body;
    const Json zone = json(r);
    EXPECT_EQ(zone["mode"], "zone");
    EXPECT_EQ(zone["ecran"], "Import");
    EXPECT_EQ(zone["largeur"], c.largeur) << c.nom;
    EXPECT_EQ(zone["hauteur"], c.hauteur) << c.nom;
    const Image image = image_de(moteur_, zone);
    ASSERT_EQ(image.largeur, c.largeur) << c.nom;
    // Two opposite corners are enough to reveal a shift or a wrong size. In the last case, pixel
    // (9, 4) of the crop must be pixel (999, 799) of the source.
    for (auto [px, py] : {std::pair{0, 0}, std::pair{c.largeur - 1, c.hauteur - 1}})
      for (int canal = 0; canal < 3; ++canal)
        EXPECT_EQ(pixel(image, px, py, canal), test::motif_pixel(c.x + px, c.y + py, canal)) << c.nom;
  }
  // A kept (non-ephemeral) source stays.
  EXPECT_EQ(moteur_.get(chemin(source))->status, 200);
}

TEST_F(Edition, RecadrageRefuseUneZoneIllisible) {
  const Json source = moteur_.importer(test::motif(10, 10));
  const Json complet{{"x", 1}, {"y", 1}, {"largeur", 2}, {"hauteur", 2}};
  // Bodies are kept as raw text because an empty one or a list must be sent as well. The number
  // 12.5 is accepted in the test above, but the text "12.5" is refused, as are a boolean and a
  // missing member.
  std::vector<std::pair<const char*, std::string>> cas = {
      {"x texte à virgule", Json{{"x", "12.5"}, {"y", 1}, {"largeur", 2}, {"hauteur", 2}}.dump()},
      {"hauteur absente", Json{{"x", 1}, {"y", 1}, {"largeur", 2}}.dump()},
      {"booléen", Json{{"x", true}, {"y", 1}, {"largeur", 2}, {"hauteur", 2}}.dump()},
      {"liste", "[1, 2, 3, 4]"},
      {"corps vide", ""},
      {"mot", Json{{"x", "dix"}, {"y", 1}, {"largeur", 2}, {"hauteur", 2}}.dump()},
  };
  for (const auto& [nom, corps] : cas) {
    auto r = moteur_.post_brut(chemin(source, "/recadrer"), corps, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 400) << nom;
    EXPECT_EQ(json(r)["erreur"], "Zone attendue: x, y, largeur, hauteur.") << nom;
  }
  // The capture is looked up before the body is read.
  auto absente = moteur_.post_brut("/api/captures/999/recadrer", "[1]", "application/json");
  EXPECT_EQ(absente->status, 404);
}

TEST_F(Edition, AnnoterPuisRecadrerGardeLesTraits) {
  const Json source = moteur_.importer(test::unie(100, 80, 0xffffffff, 3));
  // The editor's flattened image: a red block drawn at (10, 10)-(30, 30).
  Image dessin = test::unie(100, 80, 0xffffffff, 3);
  for (int y = 10; y < 30; ++y)
    for (int x = 10; x < 30; ++x) {
      auto* p = &dessin.octets[(static_cast<std::size_t>(y) * 100 + x) * 3];
      p[0] = 255, p[1] = 0, p[2] = 0;
    }
  // The accent and the check mark serve to verify that the text is stored as UTF-8 and not as
  // escape sequences.
  const Json objets = Json::parse(R"([{"type": "texte", "texte": "Été ✓", "couleur": 4294901760}])");
  auto r = moteur_.post(chemin(source, "/annoter"),
                        Json{{"image", "data:image/png;base64," + encoder_base64(images::encoder_png(dessin))},
                             {"annotations", objets}});
  ASSERT_EQ(r->status, 200) << r->body;
  const Json annotee = json(r);
  EXPECT_EQ(annotee["annote"], true);
  EXPECT_EQ(annotee["fichier_annote"], "captures/" + annotee["uuid"].get<std::string>() + "_annote.png");
  EXPECT_EQ(annotee["largeur"], 100);
  // The record carries the annotations as a JSON text inside the JSON reply, which is why it is
  // parsed a second time below.
  const std::string texte = annotee["annotations"];
  EXPECT_NE(texte.find("Été ✓"), std::string::npos) << texte;  // not escaped
  EXPECT_EQ(Json::parse(texte), objets);

  // Channel 1 is green: 0 in the red block, 255 on the white ground. The annotated version is
  // served by default, and the original stays available as "brute".
  EXPECT_EQ(pixel(image_de(moteur_, annotee), 15, 15, 1), 0);
  EXPECT_EQ(pixel(images::decoder(moteur_.get(chemin(annotee, "/image?version=brute"))->body), 15, 15, 1), 255);

  // The crop starts at (5, 5), so the block that begins at (10, 10) is found from (5, 5) on in the
  // result.
  auto zone = moteur_.post(chemin(annotee, "/recadrer"), Json{{"x", 5}, {"y", 5}, {"largeur", 20}, {"hauteur", 20}});
  ASSERT_EQ(zone->status, 201);
  // The strokes are now part of the crop's pixels, so its record starts without annotations.
  EXPECT_EQ(json(zone)["annote"], false);
  EXPECT_TRUE(json(zone)["annotations"].is_null());
  const Image recadree = image_de(moteur_, json(zone));
  EXPECT_EQ(pixel(recadree, 10, 10, 1), 0);   // drawn pixel (15, 15)
  EXPECT_EQ(pixel(recadree, 2, 2, 1), 255);   // untouched pixel (7, 7)

  // Saving again without objects clears the stored ones.
  auto sans = moteur_.post(chemin(source, "/annoter"), Json{{"image", encoder_base64(images::encoder_png(dessin))}});
  ASSERT_EQ(sans->status, 200);
  EXPECT_TRUE(json(sans)["annotations"].is_null());
}

TEST_F(Edition, AnnoterRefuseUneImageAbsenteOuInvalide) {
  const Json source = moteur_.importer(test::motif(10, 10));
  struct Cas {
    Json corps;
    int statut;
    const char* erreur;
  };
  // Two levels of refusal: missing or malformed base64 is the caller's error, a 400, while
  // well-formed base64 that holds no image fails at decoding with a 500.
  const Cas cas[] = {
      {Json::object(), 400, "Image base64 manquante."},
      {Json{{"image", ""}}, 400, "Image base64 manquante."},
      {Json{{"image", "pas du base64!"}}, 400, "Image base64 invalide."},
      {Json{{"image", encoder_base64("pas une image")}}, 500, nullptr},
  };
  for (const auto& c : cas) {
    auto r = moteur_.post(chemin(source, "/annoter"), c.corps);
    EXPECT_EQ(r->status, c.statut) << c.corps.dump();
    if (c.erreur) {
      EXPECT_EQ(json(r)["erreur"], c.erreur);
    }
  }
  // The refused requests must leave the capture as it was, not marked as annotated.
  EXPECT_EQ(json(moteur_.get(chemin(source)))["annote"], false);
}

TEST_F(Edition, ExportsNommesFormatsEtTransparence) {
  const Json fiche = moteur_.importer(test::unie(16, 16, 0x3366cc00, 4));  // fully transparent
  const fs::path dossier = moteur_.isole().maison() / "exports";
  // Exports sent without a path go to this folder under a generated name.
  moteur_.put("/api/reglages", Json{{"dossier_export", dossier.string()}});

  const std::string premier = json(moteur_.post(chemin(fiche, "/exporter"), Json::object()))["chemin"];
  const std::string second = json(moteur_.post(chemin(fiche, "/exporter"), Json::object()))["chemin"];
  // Group 1 is the date and time, group 2 the optional counter with its hyphen.
  const std::regex nom(R"(quillax_(\d{8}_\d{6})(-\d+)?\.png)");
  std::smatch a, b;
  const std::string nom_a = fs::path(premier).filename().string(), nom_b = fs::path(second).filename().string();
  ASSERT_TRUE(std::regex_match(nom_a, a, nom)) << premier;
  ASSERT_TRUE(std::regex_match(nom_b, b, nom)) << second;
  EXPECT_NE(premier, second);
  EXPECT_TRUE(fs::exists(premier) && fs::exists(second));
  // The clock may pass to the next second between the two exports. The counter is required only
  // when both names carry the same time.
  if (a[1] == b[1]) {
    EXPECT_EQ(b[2], "-2");  // same second
  }
  EXPECT_EQ(fs::path(premier).parent_path(), dossier);

  // Capital letters in the format and a quality of 0 are both accepted.
  const std::string jpg = json(moteur_.post(chemin(fiche, "/exporter"), Json{{"format", "JPG"}, {"qualite", 0}}))["chemin"];
  ASSERT_EQ(fs::path(jpg).extension(), ".jpg");
  const Image blanc = images::charger(jpg);
  EXPECT_EQ(blanc.canaux, 3);
  // JPEG has no alpha channel, so transparent pixels come out on white. The margin down to 250
  // allows for lossy compression.
  for (int c = 0; c < 3; ++c) EXPECT_GE(pixel(blanc, 8, 8, c), 250);

  const fs::path webp = moteur_.isole().maison() / "sous" / "dossier" / "x.webp";
  // Covers four tolerances at once: a dot before the format, blanks around the path, ~ for the
  // home folder, and parent folders that do not exist yet.
  auto r = moteur_.post(chemin(fiche, "/exporter"), Json{{"format", ".webp"}, {"chemin", "  ~/sous/dossier/x.webp "}});
  ASSERT_EQ(r->status, 200) << r->body;
  EXPECT_EQ(json(r)["chemin"], webp.string());
  const Image transparente = images::charger(webp);
  ASSERT_EQ(transparente.canaux, 4);
  // WebP keeps the alpha, unlike the JPEG above.
  EXPECT_EQ(pixel(transparente, 8, 8, 3), 0);

  // Overwritten in place.
  ASSERT_EQ(moteur_.post(chemin(fiche, "/exporter"), Json{{"format", "png"}, {"chemin", webp.string()}})->status, 200);
  EXPECT_EQ(images::charger(webp).largeur, 16);

  auto gif = moteur_.post(chemin(fiche, "/exporter"), Json{{"format", "gif"}});
  EXPECT_EQ(gif->status, 500);
  EXPECT_NE(json(gif)["erreur"].get<std::string>().find("Format inconnu: gif (png, jpg ou webp)"), std::string::npos);
  std::size_t fichiers = 0;
  // Adds 1 for each .gif found, so the refused export must not have left a file behind.
  for (const auto& e : fs::directory_iterator(dossier)) fichiers += e.path().extension() == ".gif";
  EXPECT_EQ(fichiers, 0u);
}

TEST(NomExport, CompteurQuandLeNomEstPris) {
  test::DossierTemporaire dossier;
  test::VariableTemporaire fuseau("TZ", "UTC");
  // The C library reads TZ again on this call. Without it, the local time in the names could still
  // follow the machine's zone.
  tzset();
  const std::time_t instant = 1'800'000'000;  // 2027-01-15 08:00:00 UTC
  std::vector<std::string> noms;
  // Nothing else writes to the folder between the calls, so different names mean that each call
  // takes the name it returns.
  for (int i = 0; i < 3; ++i) noms.push_back(routes::_nom_export("png", dossier.chemin(), instant).filename());
  EXPECT_EQ(noms, (std::vector<std::string>{"quillax_20270115_080000.png", "quillax_20270115_080000-2.png",
                                            "quillax_20270115_080000-3.png"}));
  // The counter starts afresh: the .png files do not make the same name in .webp count as taken.
  EXPECT_EQ(routes::_nom_export("webp", dossier.chemin(), instant).filename(), "quillax_20270115_080000.webp");
}

// The seed is fixed, so the same size gives the same bytes on each run.
std::string octets_au_hasard(std::size_t taille) {
  std::mt19937 generateur(26);
  std::string octets(taille, '\0');
  for (char& c : octets) c = static_cast<char>(generateur());
  return octets;
}

// A capture whose file was damaged on the disk: every route that reads its
// image says so in a sentence, and nothing reaches the clipboard.
TEST_F(Edition, CaptureEndommageeDiteEnUnePhrase) {
  struct Cas {
    const char* nom;
    // Receives the stored PNG and returns the bytes to put in its place. The truncated form still
    // begins like a real PNG, which the random bytes do not need to do.
    std::function<std::string(const std::string&)> abimer;
  };
  const Cas cas[] = {
      {"octets au hasard", [](const std::string&) { return octets_au_hasard(30'000); }},
      {"PNG tronqué", [](const std::string& png) { return png.substr(0, png.size() / 2); }},
  };
  for (const Cas& c : cas) {
    const Json fiche = moteur_.importer(test::motif(300, 200));
    const fs::path fichier = config::resoudre(fiche["fichier"].get<std::string>());
    const std::string png = lire_fichier(fichier).value();
    std::ofstream(fichier, std::ios::binary | std::ios::trunc) << c.abimer(png);
    // The bodies sent are valid for their route, which leaves the damaged file as the reason for
    // the 500.
    for (const auto& [route, corps] : {std::pair{"/presse-papiers", Json::object()},
                                       std::pair{"/recadrer", Json{{"x", 0}, {"y", 0}, {"largeur", 5}, {"hauteur", 5}}},
                                       std::pair{"/exporter", Json{{"chemin", (moteur_.isole().maison() / "x.png").string()}}},
                                       std::pair{"/ocr", Json::object()}}) {
      auto r = moteur_.post(chemin(fiche, route), corps);
      ASSERT_TRUE(r) << c.nom << " " << route;
      EXPECT_EQ(r->status, 500) << c.nom << " " << route;
      EXPECT_EQ(json(r)["erreur"], images::IMAGE_CAPTURE_ILLISIBLE) << c.nom << " " << route << ": " << r->body;
    }
  }
  // A file gone from the disk.
  const Json partie = moteur_.importer(test::motif(8, 8));
  // The image itself stays. Losing the thumbnail alone is enough for its route to answer with this
  // sentence.
  fs::remove(config::resoudre(partie["vignette"].get<std::string>()));
  auto vignette = moteur_.get(chemin(partie, "/vignette"));
  ASSERT_TRUE(vignette);
  EXPECT_EQ(vignette->status, 500);
  EXPECT_EQ(json(vignette)["erreur"],
            "Fichier de l'image introuvable: il a été déplacé ou supprimé hors de Quillax. Supprimez cette capture.");
  // Bytes sent to be imported that are no image.
  auto r = moteur_.post("/api/captures/importer", Json{{"image", encoder_base64(octets_au_hasard(30'000))}});
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 500);
  // An import has no stored capture behind it, so another constant is expected here than for the
  // routes above.
  EXPECT_EQ(json(r)["erreur"], images::IMAGE_ILLISIBLE) << r->body;
}

// A small file system of the test's own, unmounted at the end; only root may mount one.
class DisqueProvisoire {
 public:
  // A refused mount does not throw: the folder is created and monte() returns false. Callers must
  // check it before filling, or they would write to the real disk.
  explicit DisqueProvisoire(const fs::path& point, std::string options = "size=256k")
      : point_(point), options_(std::move(options)) {
    fs::create_directories(point_);
    monte_ = mount("tmpfs", point_.c_str(), "tmpfs", 0, options_.c_str()) == 0;
  }
  ~DisqueProvisoire() {
    // MNT_DETACH takes the mount out of the tree at once, even if a file on it is still open.
    if (monte_) umount2(point_.c_str(), MNT_DETACH);
  }
  // A copy would unmount the same point a second time.
  DisqueProvisoire(const DisqueProvisoire&) = delete;
  DisqueProvisoire& operator=(const DisqueProvisoire&) = delete;

  bool monte() const { return monte_; }
  // Writes until no byte is left.
  bool remplir() {
    // The file is left in place, since removing it would give the room back.
    const int fd = open((point_ / "remplissage").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    const std::string bloc(4096, 'x');
    while (fd >= 0 && write(fd, bloc.data(), bloc.size()) > 0) {
    }
    // Read before close, which may change errno. True means that the writing stopped for lack of
    // room and not for another reason.
    const bool plein = errno == ENOSPC;
    if (fd >= 0) close(fd);
    return plein;
  }
  bool lecture_seule() {
    // MS_REMOUNT changes the flags of the existing mount, so the files on it remain.
    return mount("tmpfs", point_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, options_.c_str()) == 0;
  }

 private:
  fs::path point_;
  std::string options_;
  bool monte_ = false;
};

// Where the cause of a failed write is known, the answer says it and what to do.
TEST_F(Edition, ExportImpossibleDitPourquoi) {
  const Json fiche = moteur_.importer(test::motif(64, 64));
  const fs::path point = moteur_.isole().maison() / "disque";
  DisqueProvisoire disque(point);
  if (!disque.monte()) GTEST_SKIP() << "montage impossible ici (root requis)";
  // An ordinary file used as a parent folder: nothing can be created below it, whatever the user's
  // rights, root included.
  const fs::path fichier_ordinaire = moteur_.isole().maison() / "ordinaire";
  std::ofstream(fichier_ordinaire) << "pas un dossier";
  // Returns the status with the message so that one comparison covers both. It uses EXPECT because
  // a lambda that returns a value cannot use ASSERT, and gives 0 with an empty text when no reply
  // came.
  const auto exporter = [&](const fs::path& cible) {
    auto r = moteur_.post(chemin(fiche, "/exporter"), Json{{"format", "png"}, {"chemin", cible.string()}});
    EXPECT_TRUE(r);
    return r ? std::pair{r->status, json(r)["erreur"].get<std::string>()} : std::pair{0, std::string()};
  };

  EXPECT_EQ(exporter(fichier_ordinaire / "sous" / "x.png"),
            (std::pair{500, "Dossier introuvable (" + (fichier_ordinaire / "sous").string() +
                                "): vérifiez qu'il existe ou choisissez-en un autre, puis réessayez."}));
  // Filling comes before the read-only step, as nothing could be written afterwards. The same
  // target path then gets two different explanations.
  ASSERT_TRUE(disque.remplir());
  EXPECT_EQ(exporter(point / "x.png"), (std::pair{500, std::string(DISQUE_PLEIN)}));
  ASSERT_TRUE(disque.lecture_seule());
  EXPECT_EQ(exporter(point / "x.png"),
            (std::pair{500, "Dossier en lecture seule (" + point.string() +
                                "): choisissez-en un autre ou rendez-le accessible en écriture, puis réessayez."}));
}

// The data folder's disk full: a new capture and a settings change say so.
TEST(DisquePlein, CaptureEtReglagesDisentQuoiFaire) {
  test::EnvironnementIsole isole;
  // Mounted over the data folder before the engine starts, so that the engine's files land on the
  // small disk. Being declared first, it is also unmounted after the engine is gone.
  DisqueProvisoire disque(isole.donnees(), "size=1m");
  if (!disque.monte()) GTEST_SKIP() << "montage impossible ici (root requis)";
  test::Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  // This engine is the plain one, so the token goes into the headers by hand.
  const httplib::Headers jeton{{"X-Quillax-Jeton", config::jeton_local()}};
  // Filled once the engine is ready, so that its start has room and the failures come from the
  // requests below.
  ASSERT_TRUE(disque.remplir());
  auto client = moteur.client();

  const std::string png = images::encoder_png(test::motif(64, 64));
  auto capture = client.Post("/api/captures/importer", jeton, Json{{"image", encoder_base64(png)}}.dump(), "application/json");
  ASSERT_TRUE(capture);
  EXPECT_EQ(capture->status, 500);
  EXPECT_EQ(json(capture)["erreur"], DISQUE_PLEIN) << capture->body;

  // SQLite says "full" for its own file: either sentence tells the truth.
  auto reglages = client.Put("/api/reglages", jeton, Json{{"copie_auto", "1"}}.dump(), "application/json");
  ASSERT_TRUE(reglages);
  EXPECT_EQ(reglages->status, 500);
  const std::string erreur = json(reglages)["erreur"];
  EXPECT_TRUE(erreur == DISQUE_PLEIN ||
              erreur == "Base de données pleine: libérez de la place sur le disque puis réessayez.")
      << reglages->body;
}

}  // namespace
}  // namespace quillax
