/*
 * Checks the upload of one image to a Cirrano server: the HTTP request that leaves and the result
 * that comes back. Most tests start a local server with a canned reply, upload a small white PNG
 * written by the fixture, then compare what the server recorded or the fields disponible, lien and
 * message. A failed exchange or an error status comes back as a message in the result, while an
 * unreadable image throws.
 */
#include <gtest/gtest.h>

#include "integrations/images_test_texte.hpp"
#include "integrations/serveur_local.hpp"
#include "services/cirrano.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Twenty characters long, and JetonRenvoyeParLeServeurMasque counts on it: after 190 dots it has
// to run past character 200, which a token of ten characters or fewer would not.
constexpr const char* JETON = "jeton-tres-secret-42";

class Cirrano : public ::testing::Test {
 protected:
  // Runs once the members below are built, so the path and the bytes are ready.
  void SetUp() override { test::ecrire_fichier(image_, octets_); }

  // The defaults make up a valid upload, so a test spells out only the argument it varies.
  cirrano::Resultat televerser(const std::string& url, const std::string& route = "/api/fichiers",
                               const std::string& jeton = JETON) {
    return cirrano::televerser(image_, url, route, jeton, "quillax_0123abcd.png");
  }

  // The image library may write caches under $HOME: never the user's.
  test::EnvironnementIsole isole_;
  // The order of these members matters: image_ takes its path from dossier_, and octets_ starts
  // the image library, which needs isole_ in place first.
  test::DossierTemporaire dossier_;
  const fs::path image_ = dossier_.chemin() / "capture.png";
  // Kept in memory so that the part received can be compared byte for byte with the file sent.
  const std::string octets_ = test::png_blanc(20, 10);
};

test::Replique repondre(int statut, std::string corps, std::string type = "application/json") {
  // Captures by copy: the server calls this after repondre has returned, when its parameters are
  // gone.
  return [=](const httplib::Request&, httplib::Response& r) {
    r.status = statut;
    r.set_content(corps, type);
  };
}

TEST(NomTeleverse, DebutDeLUuid) {
  // The first eight of the 32 digits go into the name.
  EXPECT_EQ(cirrano::nom_televerse("0123abcd4567ef890123abcd4567ef89"), "quillax_0123abcd.png");
}

TEST_F(Cirrano, NonConfigureNeLitNiNEnvoieRien) {
  // The file does not exist, and ImageIllisible shows that this throws once a URL is set; the
  // plain result here proves the empty URL is tested before the file is opened.
  const auto resultat = cirrano::televerser(dossier_.chemin() / "absente.png", "", "/api/fichiers", JETON, "n.png");
  EXPECT_FALSE(resultat.disponible);
  EXPECT_EQ(resultat.lien, "");
  EXPECT_EQ(resultat.message, "Cirrano n'est pas configuré. Renseignez l'URL et le jeton dans Réglages > Cirrano.");
}

TEST_F(Cirrano, RequeteMultipartAvecJeton) {
  test::ServeurLocal serveur(repondre(201, R"({"lien":"https://cirrano.test/f/1"})"));
  const auto resultat = televerser(serveur.url());
  EXPECT_TRUE(resultat.disponible);
  EXPECT_EQ(resultat.lien, "https://cirrano.test/f/1");
  EXPECT_EQ(resultat.message, "");

  const auto recues = serveur.recues();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].methode, "POST");
  EXPECT_EQ(recues[0].chemin, "/api/fichiers");
  EXPECT_EQ(recues[0].en_tete("Authorization"), std::string("Bearer ") + JETON);
  // Compares the start only, because the multipart boundary follows the type and changes.
  EXPECT_EQ(recues[0].en_tete("Content-Type").rfind("multipart/form-data", 0), 0u);
  ASSERT_EQ(recues[0].fichiers.size(), 1u);
  // The size check above must stay an ASSERT: begin() of an empty map could not be dereferenced.
  const auto& [champ, partie] = *recues[0].fichiers.begin();
  EXPECT_EQ(champ, "fichier");
  EXPECT_EQ(partie.filename, "quillax_0123abcd.png");
  EXPECT_EQ(partie.content_type, "image/png");
  EXPECT_EQ(partie.content, octets_);
}

// With an empty token the header is left out, not sent as "Bearer " with nothing after it.
TEST_F(Cirrano, SansJetonPasDAutorisation) {
  test::ServeurLocal serveur(repondre(200, R"({"lien":"l"})"));
  televerser(serveur.url(), "/api/fichiers", "");
  const auto recues = serveur.recues();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].en_tetes.count("Authorization"), 0u);
}

TEST_F(Cirrano, CibleJointeParUneSeuleBarre) {
  struct Cas {
    std::string suffixe;
    std::string route;
    std::string chemin;
  };
  // Slashes at the end of the URL and the start of the route shrink to one: "//" and
  // "api/fichiers" give "/api/fichiers". An empty route falls back to /api/fichiers, and a folder
  // already in the URL is kept.
  const Cas cas[] = {
      {"", "/api/fichiers", "/api/fichiers"},
      {"/", "/api/fichiers", "/api/fichiers"},
      {"//", "api/fichiers", "/api/fichiers"},
      {"/", "", "/api/fichiers"},
      {"", "//depot", "/depot"},
      {"/sous/dossier/", "/televerser", "/sous/dossier/televerser"},
  };
  for (const auto& c : cas) {
    // A new server for each case, so its record holds that case's request alone.
    test::ServeurLocal serveur(repondre(200, R"({"lien":"l"})"));
    televerser(serveur.url() + c.suffixe, c.route);
    const auto recues = serveur.recues();
    ASSERT_EQ(recues.size(), 1u) << c.suffixe << " + " << c.route;
    EXPECT_EQ(recues[0].chemin, c.chemin) << c.suffixe << " + " << c.route;
  }
}

TEST_F(Cirrano, CasDeReponse) {
  // 205 characters in all. The "é" is the 200th and takes two bytes, so a cut counted in bytes
  // would split it; the 413 case expects it whole and "reste" gone.
  const std::string long_corps = std::string(199, 'a') + "é" + "reste";
  const std::string sans_lien = "Téléversé, mais aucun lien renvoyé par le serveur.";
  struct Cas {
    int statut;
    std::string corps;
    std::string type;
    std::string lien;
    std::string message;
  };
  // "lien" wins over "url" unless it is missing, null or empty. A 2xx reply without a usable link
  // still counts as uploaded but says so, and a bare address in plain text is not taken for a
  // link. Error statuses quote the start of the body.
  const Cas cas[] = {
      {200, R"({"lien":"L","url":"U"})", "application/json", "L", ""},
      {200, R"({"url":"U"})", "application/json", "U", ""},
      {200, R"({"lien":"","url":"U"})", "application/json", "U", ""},
      {200, R"({"lien":null,"url":"U"})", "application/json", "U", ""},
      {200, R"({"lien":"","url":""})", "application/json", "", sans_lien},
      {200, R"({"id":7})", "application/json", "", sans_lien},
      {200, R"(["L"])", "application/json", "", sans_lien},
      {200, "https://cirrano.test/f/1", "text/plain", "", sans_lien},
      {204, "", "text/plain", "", sans_lien},
      {401, R"({"erreur":"jeton refusé"})", "application/json", "", R"(Cirrano a répondu 401: {"erreur":"jeton refusé"})"},
      {413, long_corps, "text/plain", "", "Cirrano a répondu 413: " + std::string(199, 'a') + "é"},
      {500, "", "text/plain", "", "Cirrano a répondu 500: "},
  };
  for (const auto& c : cas) {
    test::ServeurLocal serveur(repondre(c.statut, c.corps, c.type));
    const auto resultat = televerser(serveur.url());
    // True even for a 500: this field tells that Cirrano is configured, not that the upload
    // worked.
    EXPECT_TRUE(resultat.disponible) << c.statut << " " << c.corps;
    EXPECT_EQ(resultat.lien, c.lien) << c.statut << " " << c.corps;
    EXPECT_EQ(resultat.message, c.message) << c.statut << " " << c.corps;
  }
}

TEST_F(Cirrano, JetonRenvoyeParLeServeurMasque) {
  // The token appears twice, so masking the first occurrence only would fail.
  const std::string corps = std::string("Jeton ") + JETON + " refusé; jeton attendu autre que " + JETON;
  test::ServeurLocal serveur(repondre(403, corps, "text/plain"));
  EXPECT_EQ(televerser(serveur.url()).message, "Cirrano a répondu 403: Jeton *** refusé; jeton attendu autre que ***");
  // Masked before the cut: a token straddling the 200th character leaks no prefix.
  test::ServeurLocal long_corps(repondre(401, std::string(190, '.') + JETON, "text/plain"));
  // 190 dots and three stars make 193 characters, so nothing is cut. Cutting first would have kept
  // ten characters of the token, too few for the mask to recognise.
  EXPECT_EQ(televerser(long_corps.url()).message, "Cirrano a répondu 401: " + std::string(190, '.') + "***");
}

TEST_F(Cirrano, EchecsDeLEchangeSansLeJeton) {
  test::PriseMuette muette;
  test::ServeurLocal lent(repondre(200, R"({"lien":"l"})"));
  // Holds the reply back so that the 300 ms of its case run out; the other cases get 30 s and fail
  // for their own reason.
  lent.retenir();
  // Declared before the TLS server so that the folder outlives it.
  test::DossierTemporaire certificats;
  test::ServeurLocal tls(repondre(200, R"({"lien":"l"})"), test::serveur_tls_autosigne(certificats.chemin()));
  struct Cas {
    std::string url;
    std::chrono::milliseconds delai;
    std::string message;
  };
  const Cas cas[] = {
      {"http://127.0.0.1:" + std::to_string(test::port_libre()), 30s, "Téléversement impossible: connexion impossible"},
      {"pas une adresse", 30s, "Téléversement impossible: adresse invalide"},
      {"ftp://127.0.0.1/", 30s, "Téléversement impossible: adresse invalide"},
      {muette.url(), 30s, "Téléversement impossible: échange interrompu"},
      {lent.url(), 300ms, "Téléversement impossible: délai dépassé"},
      {tls.url(), 30s, "Téléversement impossible: connexion sécurisée impossible"},
  };
  for (const auto& c : cas) {
    const auto resultat = cirrano::televerser(image_, c.url, "/api/fichiers", JETON, "n.png", c.delai);
    EXPECT_TRUE(resultat.disponible) << c.url;
    EXPECT_EQ(resultat.lien, "") << c.url;
    EXPECT_EQ(resultat.message, c.message) << c.url;
    EXPECT_EQ(resultat.message.find(JETON), std::string::npos) << c.url;
  }
  // The certificate is refused during the handshake, before the token or the image is sent.
  EXPECT_TRUE(tls.recues().empty());
}

TEST_F(Cirrano, ImageIllisible) {
  test::ServeurLocal serveur(repondre(200, R"({"lien":"l"})"));
  // The image is read before the exchange starts, so the server sees no request.
  EXPECT_THROW(cirrano::televerser(dossier_.chemin() / "absente.png", serveur.url(), "", JETON, "n.png"),
               std::runtime_error);
  EXPECT_TRUE(serveur.recues().empty());
}

}  // namespace
}  // namespace quillax
