/*
 * Exercises the HTTP client against local servers: what it sends, what it returns, and which Echec
 * it reports when an exchange fails. Successful calls are compared with the request the server
 * recorded. Failures go through echec_de, which turns the exception into its code. An HTTP error
 * status is not a failure at this level: it comes back as an ordinary reply.
 */
#include <gtest/gtest.h>

#include "base/json.hpp"
#include "integrations/serveur_local.hpp"
#include "services/http_client.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"

namespace quillax {
namespace {

using http_client::Echec;
using namespace std::chrono_literals;

// Generous limit for the tests that are not about time, so that a slow machine does not turn their
// result into DelaiDepasse.
constexpr auto DELAI = std::chrono::milliseconds(30s);

// Runs a call that is meant to fail and gives its code. Any other type of exception passes through
// and fails the test.
Echec echec_de(const std::function<void()>& envoi) {
  try {
    envoi();
  } catch (const http_client::EchecEchange& e) {
    // The exception's text is the short name of its code and nothing more, so it carries no
    // address or body.
    EXPECT_EQ(e.what(), std::string(http_client::nom_court(e.echec())));
    return e.echec();
  }
  ADD_FAILURE() << "l'échange n'a pas échoué";
  // No test expects this code, so the caller's comparison fails as well and shows which address
  // was used.
  return Echec::Autre;
}

TEST(ClientHttp, DebutDuTexteCompteDesCaracteresUtf8) {
  struct Cas {
    std::string corps;
    std::size_t n;
    std::string attendu;
  };
  // The count is in characters, not bytes: "élève" is 5 characters in 7 bytes, and the emoji
  // counts as one. Invalid bytes come out as U+FFFD, each counted as a character, so the overlong
  // pair gives two and "x" is the third. The literals are split because "\xFFb" would be read as a
  // single hex escape.
  const Cas cas[] = {
      {"abcdef", 3, "abc"},
      {"abc", 10, "abc"},
      {"", 5, ""},
      {"élève à l'école", 5, "élève"},
      {"日本語のテキスト", 3, "日本語"},
      {"a😀b", 2, "a😀"},
      {"a\xFF" "b", 3, "a\xEF\xBF\xBD" "b"},        // a byte that never starts UTF-8
      {"a\xC3", 5, "a\xEF\xBF\xBD"},                 // a sequence cut short at the end
      {"\xC0\xAF" "x", 3, "\xEF\xBF\xBD\xEF\xBF\xBD" "x"},  // overlong form
      {"\xED\xA0\x80", 1, "\xEF\xBF\xBD"},          // surrogate
      {"\xF4\x90\x80\x80", 1, "\xEF\xBF\xBD"},      // beyond U+10FFFF
  };
  for (const auto& c : cas) {
    EXPECT_EQ((http_client::Reponse{200, c.corps}.debut_du_texte(c.n)), c.attendu) << c.corps << " / " << c.n;
    // What comes out can always be written as JSON.
    EXPECT_NO_THROW(Json(http_client::Reponse{200, c.corps}.debut_du_texte(c.n)).dump()) << c.corps;
  }
}

TEST(ClientHttp, PosterJsonEnvoieLeCorpsEtRendStatutEtCorps) {
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) {
    // An error status on purpose: the reply must come back with its code and body, without an
    // exception.
    r.status = 418;
    r.set_content("théière", "text/plain");
  });
  const auto reponse = http_client::poster_json(serveur.url() + "/chemin?x=1", R"({"a":1})", DELAI);
  EXPECT_EQ(reponse.statut, 418);
  EXPECT_EQ(reponse.corps, "théière");
  const auto recues = serveur.recues();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].methode, "POST");
  // The recorded path leaves out the query string.
  EXPECT_EQ(recues[0].chemin, "/chemin");
  EXPECT_EQ(recues[0].corps, R"({"a":1})");
  EXPECT_EQ(recues[0].en_tete("Content-Type"), "application/json");
}

TEST(ClientHttp, PosterFichierEnvoieUneSeulePartie) {
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { r.set_content("ok", "text/plain"); });
  // The length is given because of the zero byte: without it the string would stop after 8 bytes,
  // and the test would no longer show that binary content passes whole.
  const std::string octets("\x89PNG\r\n\x1a\n\0\x01", 10);
  const auto reponse = http_client::poster_fichier(serveur.url() + "/depot", {"X-Essai: oui"},
                                                   {"fichier", "quillax_0123abcd.png", "image/png", octets}, DELAI);
  EXPECT_EQ(reponse.statut, 200);
  const auto recues = serveur.recues();
  ASSERT_EQ(recues.size(), 1u);
  EXPECT_EQ(recues[0].en_tete("X-Essai"), "oui");
  ASSERT_EQ(recues[0].fichiers.size(), 1u);
  const auto& partie = recues[0].fichiers.begin()->second;
  EXPECT_EQ(partie.name, "fichier");
  EXPECT_EQ(partie.filename, "quillax_0123abcd.png");
  EXPECT_EQ(partie.content_type, "image/png");
  EXPECT_EQ(partie.content, octets);
}

TEST(ClientHttp, AdressesInutilisables) {
  const char* adresses[] = {"",
                            "localhost:11434/api/generate",
                            "127.0.0.1/api",
                            "ftp://127.0.0.1/fichier",
                            "file:///etc/passwd",
                            "http://",
                            "pas une adresse",
                            "http://127.0.0.1:99999/"};
  for (const char* adresse : adresses) {
    EXPECT_EQ(echec_de([&] { http_client::poster_json(adresse, "{}", DELAI); }), Echec::AdresseInvalide) << adresse;
    EXPECT_EQ(echec_de([&] { http_client::poster_fichier(adresse, {}, {"f", "n", "t", "o"}, DELAI); }),
              Echec::AdresseInvalide)
        << adresse;
  }
}

TEST(ClientHttp, PersonneAlEcoute) {
  // A free port has no listener, so the connection is refused at once and the 30 s limit plays no
  // part.
  const std::string adresse = "http://127.0.0.1:" + std::to_string(test::port_libre()) + "/";
  EXPECT_EQ(echec_de([&] { http_client::poster_json(adresse, "{}", DELAI); }), Echec::ConnexionImpossible);
}

TEST(ClientHttp, ConnexionFermeeSansReponse) {
  test::PriseMuette muette;
  EXPECT_EQ(echec_de([&] { http_client::poster_json(muette.url(), "{}", DELAI); }), Echec::EchangeInterrompu);
}

TEST(ClientHttp, ReponseAttendueAuDelaDuDelai) {
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); });
  // The server takes the request but keeps its reply, so the 300 ms run out while waiting.
  serveur.retenir();
  EXPECT_EQ(echec_de([&] { http_client::poster_json(serveur.url(), "{}", 300ms); }), Echec::DelaiDepasse);
  // The request did arrive: the time was spent on the reply, not on connecting.
  EXPECT_EQ(serveur.recues().size(), 1u);
}

// A server's answer is kept up to the limit; beyond, the exchange fails.
TEST(ClientHttp, ReponseBorneeA16Mio) {
  // Tests both sides of the limit: a body of exactly that size is returned whole, and one byte
  // more makes the exchange fail instead of returning a shortened body.
  for (const std::size_t taille : {http_client::TAILLE_MAX_REPONSE, http_client::TAILLE_MAX_REPONSE + 1}) {
    // The size is captured by copy because the handler runs later, for each of the two requests.
    test::ServeurLocal serveur([taille](const httplib::Request&, httplib::Response& r) {
      r.set_content(std::string(taille, 'a'), "text/plain");
    });
    if (taille <= http_client::TAILLE_MAX_REPONSE) {
      EXPECT_EQ(http_client::poster_json(serveur.url(), "{}", DELAI).corps.size(), taille);
      EXPECT_EQ(http_client::poster_fichier(serveur.url(), {}, {"f", "n", "t", "o"}, DELAI).corps.size(), taille);
    } else {
      EXPECT_EQ(echec_de([&] { http_client::poster_json(serveur.url(), "{}", DELAI); }), Echec::ReponseTropGrande);
      EXPECT_EQ(echec_de([&] { http_client::poster_fichier(serveur.url(), {}, {"f", "n", "t", "o"}, DELAI); }),
                Echec::ReponseTropGrande);
    }
  }
}

TEST(ClientHttp, CertificatQueLeSystemeNeReconnaitPas) {
  test::DossierTemporaire dossier;
  test::ServeurLocal serveur([](const httplib::Request&, httplib::Response& r) { r.set_content("{}", "application/json"); },
                             test::serveur_tls_autosigne(dossier.chemin()));
  EXPECT_EQ(echec_de([&] { http_client::poster_json(serveur.url(), "{}", DELAI); }), Echec::ConnexionSecurisee);
  // The exchange stops at the certificate, before any request reaches the server.
  EXPECT_TRUE(serveur.recues().empty());
}

}  // namespace
}  // namespace quillax
