/*
 * Runs the HTTP frame over loopback and checks what a client gets back: bodies read as JSON,
 * failures turned into JSON replies with their status, integer path parameters, the body size
 * limit, and the refusal of a connection that gets no thread. The fixture registers probe routes
 * that echo their input or throw, binds a port, then serves on a second thread while the test body
 * plays the client. Some tests also read stderr, which works because the service lives in the test
 * process. The last test builds its own Service, since it replaces the function that launches
 * connection tasks.
 */
#include <gtest/gtest.h>

#include <system_error>
#include <thread>

#include "base/erreurs.hpp"
#include "http/corps.hpp"
#include "http/service.hpp"

namespace quillax {
namespace {

// The frame served in-process with probe routes, on a free port.
class Cadre : public ::testing::Test {
 protected:
  void SetUp() override {
    // Echoing what corps() returned lets a test compare the reply with the JSON it expects. The
    // path is registered for POST and PUT only, which the PATCH case below relies on to get its
    // 404.
    service_.post("/sonde/corps", [](const Requete& q, httplib::Response& r) { repondre_json(r, q.corps()); });
    service_.put("/sonde/corps", [](const Requete& q, httplib::Response& r) { repondre_json(r, q.corps()); });
    service_.get("/sonde/<int:a>/et/<int:b>", [](const Requete& q, httplib::Response& r) {
      repondre_json(r, Json{{"a", q.parametre(0)}, {"b", q.parametre(1)}});
    });
    service_.get("/sonde/statut", [](const Requete&, httplib::Response&) {
      throw ErreurHttp(404, "Capture introuvable.");
    });
    service_.get("/sonde/panne", [](const Requete&, httplib::Response&) -> void {
      throw std::out_of_range("indice 9");
    });
    service_.get("/sonde/expliquee", [](const Requete&, httplib::Response&) -> void {
      throw ErreurExpliquee(DISQUE_PLEIN, "Écriture impossible: /x/y.png: No space left on device");
    });
    // The image library's messages end with a line break, and may hold several lines.
    service_.get("/sonde/illisible", [](const Requete&, httplib::Response&) -> void {
      throw ErreurExpliquee("Image illisible.", "libvips: VipsForeignLoad: buffer is not in a known format\n");
    });
    // Carries a CRLF inside and two breaks at the end: the log test expects the first to become "
    // / " and the last ones to vanish.
    service_.get("/sonde/lignes", [](const Requete&, httplib::Response&) -> void {
      throw ErreurExpliquee("Image illisible.", "VipsJpeg: Premature end of JPEG file\r\nVipsJpeg: out of order\n\n");
    });
    service_.get("/sonde/panne-lignes", [](const Requete&, httplib::Response&) -> void {
      throw std::runtime_error("première\nseconde\n");
    });
    // Port 0 lets the system choose a free port, and lier returns the one obtained. It has to be
    // known before the serving thread starts, as client() connects to it.
    port_ = service_.lier("127.0.0.1", 0);
    ASSERT_GT(port_, 0);
    serveur_ = std::thread([this] { service_.servir(); });
  }

  // The stop comes first, because join waits for servir to return. The thread uses service_
  // through this, so it must have ended before the fixture's members are destroyed.
  void TearDown() override {
    service_.arreter();
    serveur_.join();
  }

  httplib::Client client() const {
    httplib::Client c("127.0.0.1", port_);
    c.set_read_timeout(std::chrono::seconds(30));
    return c;
  }

  Service service_;
  int port_ = 0;
  std::thread serveur_;
};

TEST_F(Cadre, CorpsLuCommeJsonQuelQueSoitSonType) {
  struct Cas {
    const char* brut;
    const char* type;
    Json attendu;
  };
  // An empty body, text that is not JSON, and the empty or zero values null, false, 0, "" and []
  // are all expected to read as {}. The last three rows send the same object under different types
  // and expect the same result, so the declared type has no say.
  const Cas cas[] = {
      {"", "application/json", Json::object()},
      {"pas du json", "text/plain", Json::object()},
      {"null", "application/json", Json::object()},
      {"false", "application/json", Json::object()},
      {"0", "application/json", Json::object()},
      {"\"\"", "application/json", Json::object()},
      {"[]", "application/json", Json::object()},
      {R"({"delai": 2})", "application/json", Json{{"delai", 2}}},
      {R"({"delai": 2})", "application/x-www-form-urlencoded", Json{{"delai", 2}}},
      {R"({"delai": 2})", "", Json{{"delai", 2}}},
  };
  auto c = client();
  for (const auto& k : cas) {
    auto r = c.Post("/sonde/corps", k.brut, k.type);
    ASSERT_TRUE(r) << k.brut;
    EXPECT_EQ(r->status, 200) << k.brut;
    EXPECT_EQ(Json::parse(r->body), k.attendu) << k.brut;
  }
  // No body and no content type at all, unlike the first row, which sends an empty body with a
  // type.
  auto sans_corps = c.Post("/sonde/corps");
  ASSERT_TRUE(sans_corps);
  EXPECT_EQ(Json::parse(sans_corps->body), Json::object());
}

TEST_F(Cadre, GrandCorpsFormulaireAccepte) {
  // The library alone refuses form-encoded bodies over 8 KB.
  const std::string texte(100'000, 'a');
  const std::string brut = Json{{"image", texte}}.dump();
  auto r = client().Put("/sonde/corps", brut, "application/x-www-form-urlencoded");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(Json::parse(r->body)["image"].get<std::string>().size(), texte.size());
}

// The counterpart of the empty values above: [] reads as {}, but [1, 2] holds something that is
// not an object, so corps() throws and the reply is a 500 with the exception's type name before
// its message.
TEST_F(Cadre, ValeurNonObjetRepondueEn500) {
  for (const char* brut : {"[1, 2]", "\"texte\"", "3", "true"}) {
    auto r = client().Post("/sonde/corps", brut, "application/json");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 500) << brut;
    EXPECT_EQ(Json::parse(r->body)["erreur"], "invalid_argument: Le corps de la requête doit être un objet JSON.")
        << brut;
  }
}

TEST_F(Cadre, ErreursEnJsonAvecLeurStatut) {
  struct Cas {
    const char* methode;
    const char* chemin;
    int statut;
    const char* erreur;
  };
  // An ErreurHttp gives its own status and bare sentence, while an ordinary exception gives 500
  // and its type name. The <int:> segments take digits only, so "abc" and "-1" match no route and
  // get a 404 rather than a conversion error.
  const Cas cas[] = {
      {"GET", "/sonde/statut", 404, "Capture introuvable."},
      {"GET", "/sonde/panne", 500, "out_of_range: indice 9"},
      // A failure whose cause is known is answered with its sentence as it stands.
      {"GET", "/sonde/expliquee", 500, DISQUE_PLEIN},
      {"GET", "/nulle/part", 404, "Route introuvable: GET /nulle/part"},
      {"DELETE", "/nulle/part", 404, "Route introuvable: DELETE /nulle/part"},
      {"GET", "/sonde/abc/et/2", 404, "Route introuvable: GET /sonde/abc/et/2"},
      {"GET", "/sonde/-1/et/2", 404, "Route introuvable: GET /sonde/-1/et/2"},
      {"PATCH", "/sonde/corps", 404, "Route introuvable: PATCH /sonde/corps"},
      // A byte that is not UTF-8 comes back replaced, and the engine lives on.
      {"GET", "/nulle/\x8e", 404, "Route introuvable: GET /nulle/\xef\xbf\xbd"},
  };
  for (const auto& k : cas) {
    // A request built by hand lets the table choose the method, PATCH and DELETE included, through
    // one call.
    httplib::Request q;
    q.method = k.methode;
    q.path = k.chemin;
    auto r = client().send(q);
    ASSERT_TRUE(r) << k.chemin;
    EXPECT_EQ(r->status, k.statut) << k.methode << " " << k.chemin;
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json");
    EXPECT_EQ(Json::parse(r->body)["erreur"], k.erreur) << k.methode << " " << k.chemin;
  }
}

// The user reads the sentence; the log keeps the system's own words, on one line whatever
// line breaks they hold.
TEST_F(Cadre, DetailDUnEchecExpliqueAuJournal) {
  const struct {
    const char* chemin;
    std::string ligne;
  } cas[] = {
      {"/sonde/expliquee",
       "Échec: " + std::string(DISQUE_PLEIN) + " (Écriture impossible: /x/y.png: No space left on device)\n"},
      {"/sonde/illisible", "Échec: Image illisible. (libvips: VipsForeignLoad: buffer is not in a known format)\n"},
      {"/sonde/lignes",
       "Échec: Image illisible. (VipsJpeg: Premature end of JPEG file / VipsJpeg: out of order)\n"},
      {"/sonde/panne-lignes", "Erreur interne\nruntime_error: première / seconde\n"},
  };
  for (const auto& k : cas) {
    // The capture ends as soon as Get returns, so the log line has to be written before the reply
    // leaves. The comparison is exact: one extra line on stderr fails the case.
    testing::internal::CaptureStderr();
    auto r = client().Get(k.chemin);
    const std::string journal = testing::internal::GetCapturedStderr();
    ASSERT_TRUE(r) << k.chemin;
    EXPECT_EQ(journal, k.ligne) << k.chemin;
  }
  // Comparing the whole body shows that the detail in parentheses stays in the log and out of the
  // reply.
  auto r = client().Get("/sonde/expliquee");
  ASSERT_TRUE(r);
  EXPECT_EQ(r->body, Json({{"erreur", DISQUE_PLEIN}}).dump());
}

// Leading zeros are decimal, so "0034" gives 34 and not the octal 28. A number too large for 64
// bits is answered as 404, not as a server failure.
TEST_F(Cadre, ParametresEntiersDuChemin) {
  auto r = client().Get("/sonde/12/et/0034");
  ASSERT_TRUE(r);
  EXPECT_EQ(Json::parse(r->body), (Json{{"a", 12}, {"b", 34}}));
  auto trop_long = client().Get("/sonde/99999999999999999999999/et/1");
  ASSERT_TRUE(trop_long);
  EXPECT_EQ(trop_long->status, 404);
}

// Sends size bytes of JSON blanks, with a declared length or chunked.
httplib::Result envoyer(httplib::Client& c, std::size_t taille, bool decoupe) {
  static const std::string bloc(1 << 20, ' ');
  // The chunked provider keeps its own count in envoye, and done() ends the body once it reaches
  // taille. For 1 MiB + 1 bytes, it sends one full block, then a slice of 1 byte.
  if (decoupe)
    return c.Post("/sonde/corps", [&, envoye = std::size_t{0}](std::size_t, httplib::DataSink& sink) mutable {
      const std::size_t n = std::min(bloc.size(), taille - envoye);
      if (n) sink.write(bloc.data(), n);
      envoye += n;
      if (envoye == taille) sink.done();
      return true;
    }, "application/json");
  // With a declared length the library supplies the offset already sent, so no count is kept here.
  return c.Post("/sonde/corps", taille, [&](std::size_t offset, std::size_t, httplib::DataSink& sink) {
    return sink.write(bloc.data(), std::min(bloc.size(), taille - offset));
  }, "application/json");
}

TEST_F(Cadre, CorpsAuDelaDe256MioRefuseEn413) {
  for (bool decoupe : {false, true}) {
    auto c = client();
    // One byte over the limit. The chunked form announces no length, so the excess can only be
    // found while reading, and the client must still receive a reply rather than a broken
    // connection.
    auto r = envoyer(c, TAILLE_MAX_CORPS + 1, decoupe);
    ASSERT_TRUE(r) << "découpé: " << decoupe << " " << httplib::to_string(r.error());
    EXPECT_EQ(r->status, 413) << "découpé: " << decoupe;
    EXPECT_FALSE(Json::parse(r->body)["erreur"].get<std::string>().empty());
  }
  // The limit itself passes.
  auto c = client();
  // Blanks hold no JSON value, so the body reads as {} and the route answers 200.
  auto r = envoyer(c, TAILLE_MAX_CORPS, true);
  ASSERT_TRUE(r);
  EXPECT_EQ(r->status, 200);
}

// A connection for which no thread can be made is refused on the accepting
// thread, and the frame goes on serving.
TEST(CadreSansFil, ConnexionRefuseeEtServiceMaintenu) {
  int essais = 0;
  Service service([&essais](std::function<void()> tache) {
    // Only the first launch fails, with the error std::thread raises when the system has no thread
    // to give. Later ones run normally.
    if (essais++ == 0) throw std::system_error(EAGAIN, std::generic_category(), "pthread_create");
    fil_detache(std::move(tache));
  });
  service.get("/sonde", [](const Requete&, httplib::Response& r) { repondre_json(r, Json{{"ok", true}}); });
  const int port = service.lier("127.0.0.1", 0);
  ASSERT_GT(port, 0);
  std::thread serveur([&] { service.servir(); });
  httplib::Client client("127.0.0.1", port);
  auto refusee = client.Get("/sonde");
  auto servie = client.Get("/sonde");
  // Stopping and joining come before the assertions: a failed ASSERT leaves the test at once, and
  // destroying a thread that is still joinable ends the process.
  service.arreter();
  serveur.join();
  ASSERT_TRUE(refusee);
  EXPECT_EQ(refusee->status, 503);
  EXPECT_EQ(Json::parse(refusee->body)["erreur"], "Moteur surchargé: réessayez.");
  ASSERT_TRUE(servie);
  EXPECT_EQ(servie->status, 200);
}

}  // namespace
}  // namespace quillax
