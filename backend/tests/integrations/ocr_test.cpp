/*
 * Runs text recognition on images drawn for the purpose and checks the text, the message and the
 * warning it returns. A missing language leaves the text readable and fills the warning; a failure
 * leaves the text empty and fills the message. An unreadable image throws instead. Some tests
 * redirect the language data or the Tesseract library through environment variables. The expected
 * texts need Tesseract with its English and French data on the machine.
 */
#include <gtest/gtest.h>

#include <future>

#include "integrations/images_test_texte.hpp"
#include "services/images.hpp"
#include "services/ocr.hpp"
#include "support/dossier_temporaire.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;

// Compared exactly with the text read, so changing it means choosing words that Tesseract reads
// without a mistake.
constexpr const char* PHRASE = "Quillax reconnaissance automatique";

class Reconnaissance : public ::testing::Test {
 protected:
  // Writes the bytes into the test's own folder and gives the path. The content need not be an
  // image, which ImageIllisible uses.
  fs::path image(const std::string& nom, const std::string& octets) {
    const fs::path chemin = dossier_.chemin() / nom;
    test::ecrire_fichier(chemin, octets);
    return chemin;
  }

  // The image library may write caches under $HOME: never the user's.
  test::EnvironnementIsole isole_;
  test::DossierTemporaire dossier_;
};

TEST_F(Reconnaissance, TexteRenduEstLu) {
  const auto resultat = ocr::extraire_texte(image("texte.png", test::png_avec_texte(PHRASE)));
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.texte, PHRASE);
  EXPECT_EQ(resultat.message, "");
}

TEST_F(Reconnaissance, ListesDeLangues) {
  const fs::path chemin = image("texte.png", test::png_avec_texte(PHRASE));
  // A list with a missing language is retried with Tesseract's default one.
  // "~eng" and "+" name nothing to load; "xyz+eng" loads what it can.
  // The languages not installed are named, in the list's order, once each.
  const std::string une = "Langue de reconnaissance non installée: xyz. Installez-la (Debian/Ubuntu: apt install "
                          "tesseract-ocr-xyz; macOS: brew install tesseract-lang) ou retirez-la des Réglages.";
  const std::string deux = "Langues de reconnaissance non installées: zzz, qqq. Installez-les (Debian/Ubuntu: apt "
                           "install tesseract-ocr-zzz tesseract-ocr-qqq; macOS: brew install tesseract-lang) ou "
                           "retirez-les des Réglages.";
  // Debian's package names write "_" as "-"; a script's package is not guessed.
  const std::string paquets = "Langues de reconnaissance non installées: chi_zzz, script/Zzzz. Installez-les "
                              "(Debian/Ubuntu: apt install tesseract-ocr-chi-zzz; macOS: brew install "
                              "tesseract-lang) ou retirez-les des Réglages.";
  const std::string script = "Langue de reconnaissance non installée: script/Zzzz. Installez-la (macOS: brew "
                             "install tesseract-lang) ou retirez-la des Réglages.";
  struct Cas {
    const char* langues;
    std::string avertissement;
  };
  // "fra+xyz+xyz" names xyz once, and "zzz+fra+qqq" names zzz and then qqq while still reading
  // with fra. In the case with three names, chi_zzz gets a Debian package but script/Zzzz does
  // not, so with script/Zzzz alone the Debian part disappears altogether.
  const Cas cas[] = {{"", ""},           {"eng", ""},         {"fra", ""},         {"fra+eng", ""},
                     {"xyz", une},       {"zzz+qqq", deux},   {"xyz+eng", une},    {"fra+xyz+xyz", une},
                     {"zzz+fra+qqq", deux}, {"~eng", ""},     {"+", ""},           {" ", ""},
                     {"eng+chi_zzz+script/Zzzz", paquets},     {"fra+script/Zzzz", script}};
  for (const Cas& c : cas) {
    const auto resultat = ocr::extraire_texte(chemin, c.langues);
    EXPECT_TRUE(resultat.disponible) << c.langues;
    EXPECT_EQ(resultat.texte, PHRASE) << c.langues;
    // A missing language is no failure: it goes into the warning, and the message stays empty
    // because the text was read.
    EXPECT_EQ(resultat.message, "") << c.langues;
    EXPECT_EQ(resultat.avertissement, c.avertissement) << c.langues;
  }
}

TEST_F(Reconnaissance, ImageSansTexte) {
  const auto resultat = ocr::extraire_texte(image("blanc.png", test::png_blanc(400, 200)));
  EXPECT_TRUE(resultat.disponible);
  // Finding nothing is a success: the result is available, with neither text nor message.
  EXPECT_EQ(resultat.texte, "");
  EXPECT_EQ(resultat.message, "");
}

TEST_F(Reconnaissance, FondTransparentLuCommeDuPapierBlanc) {
  const fs::path chemin = image("transparent.png", test::png_texte_transparent(PHRASE));
  // Makes sure the image still has its alpha channel. The colour bands are black all over, so
  // recognition that ignored alpha would see a plain black page.
  ASSERT_EQ(images::charger(chemin).canaux, 4);
  EXPECT_EQ(ocr::extraire_texte(chemin).texte, PHRASE);
}

TEST_F(Reconnaissance, SansDonneesDeLangueDuTout) {
  test::DossierTemporaire vide;
  // An empty folder also deprives the retry of its default language, so nothing at all can be
  // loaded.
  const test::VariableTemporaire donnees("TESSDATA_PREFIX", vide.chemin().string() + "/");
  const auto resultat = ocr::extraire_texte(image("texte.png", test::png_avec_texte(PHRASE)), "fra+eng");
  // Available all the same: the library was found, and only its language data is missing.
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.texte, "");
  EXPECT_EQ(resultat.message, "OCR impossible: Tesseract ne peut pas charger « fra+eng »");
}

TEST(LanguesOcr, NomsSeulement) {
  struct Cas {
    const char* liste;
    bool acceptee;
  };
  // Each name between "+" signs must be complete, so "eng+" is refused. A slash is accepted only
  // after "script", and ".." nowhere. Some refused lists, such as "~eng" or the empty one, are
  // still read by extraire_texte with its default language, as ListesDeLangues shows.
  const Cas cas[] = {{"eng", true},          {"fra+eng", true},    {"chi_sim+script/Latin", true},
                     {"deu-frak", true},     {"script/Latin", true}, {"", false},
                     {"+", false},           {"eng+", false},      {"../x", false},
                     {"/usr/share/x", false}, {"script/../x", false}, {"autre/Latin", false},
                     {"script/", false},     {"~eng", false},      {"fra eng", false}};
  for (const auto& c : cas) EXPECT_EQ(ocr::langues_acceptables(c.liste), c.acceptee) << c.liste;
}

// A language file outside Tesseract's data folder is never loaded: the list
// is refused like one that cannot be loaded.
TEST_F(Reconnaissance, LanguesHorsDuDossierDeDonneesRefusees) {
  test::DossierTemporaire racine;
  // This folder stays empty, so the default language cannot be loaded in place of the refused one.
  fs::create_directories(racine.chemin() / "tessdata");
  fs::create_directories(racine.chemin() / "ailleurs");
  // A real language file: if the path were followed, the text would be read and the test would
  // fail. The copy throws if the English data is not installed at this path.
  fs::copy_file("/usr/share/tesseract-ocr/5/tessdata/eng.traineddata", racine.chemin() / "ailleurs" / "eng.traineddata");
  const test::VariableTemporaire donnees("TESSDATA_PREFIX", (racine.chemin() / "tessdata").string() + "/");
  const fs::path chemin = image("texte.png", test::png_avec_texte(PHRASE));
  // The same file by two routes: relative to the data folder, climbing out of it, and by its
  // absolute path.
  for (const std::string& langues : {std::string("../ailleurs/eng"), (racine.chemin() / "ailleurs" / "eng").string()}) {
    const auto resultat = ocr::extraire_texte(chemin, langues);
    EXPECT_EQ(resultat.texte, "") << langues;
    EXPECT_EQ(resultat.message, "OCR impossible: Tesseract ne peut pas charger « " + langues + " »");
  }
}

// A recognition past its time limit stops and says so, without a second try.
TEST_F(Reconnaissance, DelaiDepasse) {
  const fs::path chemin = image("texte.png", test::png_avec_texte(PHRASE));
  // One millisecond is far too short to recognise this image, so the limit is what ends the call.
  const auto resultat = ocr::extraire_texte(chemin, "eng", std::chrono::milliseconds(1));
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.texte, "");
  EXPECT_EQ(resultat.message, ocr::MESSAGE_DELAI);
}

TEST_F(Reconnaissance, TesseractAbsent) {
  // Names a library file that does not exist, so the Tesseract installed on the machine is not
  // used instead.
  const test::VariableTemporaire bibliotheque(ocr::VARIABLE_BIBLIOTHEQUE,
                                              (dossier_.chemin() / "libtesseract.so.5").string());
  // The library is looked for before the image is opened.
  for (const fs::path& chemin : {image("texte.png", test::png_avec_texte(PHRASE)), dossier_.chemin() / "absente.png"}) {
    const auto resultat = ocr::extraire_texte(chemin);
    // Unlike a failed recognition, a missing library makes the result unavailable, and the message
    // is about installing it.
    EXPECT_FALSE(resultat.disponible) << chemin;
    EXPECT_EQ(resultat.texte, "") << chemin;
    EXPECT_EQ(resultat.message, ocr::MESSAGE_INSTALLATION) << chemin;
  }
}

TEST_F(Reconnaissance, ImageIllisible) {
  EXPECT_THROW(ocr::extraire_texte(dossier_.chemin() / "absente.png"), images::ErreurImage);
  // A file that exists but does not hold an image throws the same error as a missing one.
  EXPECT_THROW(ocr::extraire_texte(image("faux.png", "pas une image")), images::ErreurImage);
}

TEST_F(Reconnaissance, PlusieursALaFois) {
  const fs::path premiere = image("un.png", test::png_avec_texte("Premier texte"));
  const fs::path seconde = image("deux.png", test::png_avec_texte("Second exemple"));
  // The async policy matters: by default a call may be put off until get() and run alone. Two of
  // the three share an image and the other has a different text, so results mixed up between
  // threads would show. The futures are declared after the paths they use and wait for their
  // threads when destroyed.
  auto a = std::async(std::launch::async, [&] { return ocr::extraire_texte(premiere).texte; });
  auto b = std::async(std::launch::async, [&] { return ocr::extraire_texte(seconde).texte; });
  auto c = std::async(std::launch::async, [&] { return ocr::extraire_texte(premiere, "eng").texte; });
  EXPECT_EQ(a.get(), "Premier texte");
  EXPECT_EQ(b.get(), "Second exemple");
  EXPECT_EQ(c.get(), "Premier texte");
}

}  // namespace
}  // namespace quillax
