/*
 * Checks the HTTP client of the engine from both ends: what it puts on the wire, and what it makes
 * of the answers. Most cases script a local server with canned replies, run a client task to its
 * end with attendre, then read the requests the server recorded. The token is the state they
 * share: it lives in a file of the isolated data folder and in the client's memory, and several
 * cases change the file to see when the client reads it again. Others cover time limits, the
 * thumbnail cache and the clipboard, and two talk to a real engine.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QClipboard>
#include <QFile>
#include <QImage>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QWidget>
#include <filesystem>
#include <fstream>

#include "moteur/api.hpp"
#include "moteur/copie_fenetre.hpp"
#include "support/attente.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"
#include "support/serveur_test.hpp"
#include "support/vanne.hpp"

namespace quillax {
namespace {

namespace fs = std::filesystem;
using test::attendre;

// Its id is 3, which is why the scripted routes below are mostly under /api/captures/3 and why the
// decoded captures are compared with 3.
const std::string CAPTURE = R"({"id":3,"uuid":"0123456789abcdef0123456789abcdef","mode":"zone","cree_le":"2024-05-01T09:05:00+02:00"})";

// Pairs a client with a scripted server, both new for each test, so recorded requests, cached
// thumbnails and the token in memory do not carry over from one case to the next.
class Api : public testing::Test {
 protected:
  // The folder has to exist before ecrireJeton, since an ofstream creates a file but not its
  // parent directory.
  void SetUp() override { fs::create_directories(env_.donnees()); }
  // Replaces the whole file. The temporary stream is closed at the end of the statement, so the
  // token is on disk before the next call of the test.
  void ecrireJeton(const std::string& jeton) { std::ofstream(env_.donnees() / "jeton.txt") << jeton; }
  // The marker keeps a header that was not sent apart from one sent with an empty value.
  std::string entete(const test::RequeteRecue& r, const char* nom) const {
    return r.entetes.count(nom) ? r.entetes.find(nom)->second : std::string("(absent)");
  }
  // Runs the task and hands back its refusal for inspection. A task that succeeds marks the test
  // as failed but still returns an empty exception, so the caller's checks go on; an exception of
  // another type passes through.
  template <class T>
  ApiException echec(Tache<T> tache) {
    try {
      attendre(tache);
    } catch (const ApiException& e) {
      return e;
    }
    ADD_FAILURE() << "ApiException attendue";
    return ApiException({}, std::nullopt);
  }

  // The order of these members matters: api_ is built from the address of serveur_, which must
  // therefore be declared, and so constructed, before it.
  test::EnvironnementIsole env_;
  test::ServeurTest serveur_;
  ApiQuillax api_{serveur_.adresse()};
};

TEST_F(Api, ChaqueRequeteFermeSaConnexionEtPorteLeJeton) {
  // The spaces and the line end are there to be trimmed: the header checked below holds the 32
  // characters alone.
  ecrireJeton("  0123456789abcdef0123456789abcdef\n");
  serveur_.repondre("GET", "/api/autorisations", 200, R"({"ecran":true})");
  serveur_.repondre("POST", "/api/autorisations/demander", 200, R"({"ecran":false})");
  serveur_.repondre("GET", "/api/sante", 200, R"({"nom":"Quillax"})");
  EXPECT_EQ(attendre(api_.autorisationEcran()), true);
  EXPECT_EQ(attendre(api_.demanderAutorisationEcran()), false);
  EXPECT_TRUE(attendre(api_.sante()).has_value());

  const auto recues = serveur_.requetes();
  ASSERT_EQ(recues.size(), 3u);
  for (const auto& r : recues) EXPECT_EQ(entete(r, "Connection"), "close") << r.chemin;
  // Two client ports show that the first connection was not reused, which the Connection header by
  // itself would only announce.
  EXPECT_NE(recues[0].portClient, recues[1].portClient) << "une connexion neuve par requête";
  EXPECT_EQ(entete(recues[0], "X-Quillax-Jeton"), "0123456789abcdef0123456789abcdef");
  EXPECT_EQ(entete(recues[0], "Content-Type"), "(absent)");
  EXPECT_EQ(entete(recues[1], "Content-Type"), "application/json");
  // A POST without arguments still carries an empty JSON object and its content type, while the
  // GET before it has no content type.
  EXPECT_EQ(recues[1].corps, "{}");
  EXPECT_EQ(entete(recues[2], "X-Quillax-Jeton"), "(absent)") << "la santé part sans jeton";
}

// The test server's library drops headers with an empty value: this one reads raw bytes.
class ServeurBrut {
 public:
  // Listens on a port chosen by the system, which adresse() then reports. It gives the same answer
  // to whatever arrives and keeps the raw request for the test to search.
  ServeurBrut() {
    serveur_.listen(QHostAddress::LocalHost);
    QObject::connect(&serveur_, &QTcpServer::newConnection, [this] {
      QTcpSocket* client = serveur_.nextPendingConnection();
      // A request may arrive in several pieces, so they pile up in tampon_ until the blank line
      // that ends the headers. The body is not waited for, which suits the GETs sent here. The one
      // buffer is shared between connections and relies on requests coming one after the other.
      QObject::connect(client, &QTcpSocket::readyRead, client, [this, client] {
        tampon_ += client->readAll();
        if (!tampon_.contains("\r\n\r\n")) return;
        requetes.append(tampon_);
        tampon_.clear();
        // The announced length must match the body: {"ecran":true} is 14 bytes.
        client->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 14\r\n"
                      "Connection: close\r\n\r\n{\"ecran\":true}");
        // Qt sends what is still waiting to be written before it closes, so the answer is not cut
        // short.
        client->disconnectFromHost();
      });
    });
  }
  QString adresse() const { return QStringLiteral("http://127.0.0.1:%1").arg(serveur_.serverPort()); }
  QList<QByteArray> requetes;

 private:
  QTcpServer serveur_;
  QByteArray tampon_;
};

TEST_F(Api, SansFichierJetonLEnteteEstVidePuisLuDesQuIlExiste) {
  ServeurBrut brut;
  ApiQuillax api(brut.adresse());
  attendre(api.autorisationEcran());
  // Written between two calls of the same client: the second must find it, so an empty token may
  // not be remembered as if it had been read.
  ecrireJeton("abc");
  attendre(api.autorisationEcran());
  ASSERT_EQ(brut.requetes.size(), 2);
  // The line ends on both sides pin the value down: nothing follows the colon and the space. A
  // search for the name alone would also accept a filled header.
  EXPECT_TRUE(brut.requetes[0].contains("\r\nX-Quillax-Jeton: \r\n")) << brut.requetes[0].toStdString();
  EXPECT_TRUE(brut.requetes[1].contains("\r\nX-Quillax-Jeton: abc\r\n")) << brut.requetes[1].toStdString();
}

TEST_F(Api, Un401RelitLeJeton) {
  ecrireJeton("ancien");
  // Puts the old token in the client's memory, so that the file written next differs from what the
  // client will send.
  EXPECT_EQ(api_.lireJeton(), "ancien");
  ecrireJeton("nouveau");
  serveur_.definir("GET", "/api/ecrans", [](const httplib::Request& requete, httplib::Response& reponse) {
    const bool bon = requete.get_header_value("X-Quillax-Jeton") == "nouveau";
    reponse.status = bon ? 200 : 401;
    reponse.set_content(bon ? R"({"ecrans":[{"id":0},{"id":1}]})" : R"({"erreur":"Jeton local manquant ou invalide."})",
                        "application/json");
  });
  // The first call goes out with "ancien" and is refused; that refusal makes the client read the
  // file again, and the second call passes with "nouveau". Two requests in total show that the
  // refused one was not repeated on its own.
  const ApiException e = echec(api_.ecrans());
  EXPECT_EQ(e.erreur, "Accès refusé par le backend (jeton).");
  EXPECT_EQ(e.statut, 401);
  EXPECT_EQ(attendre(api_.ecrans()).size(), 2u);
  EXPECT_EQ(serveur_.requetes().size(), 2u) << "pas de nouvel essai automatique";
}

TEST_F(Api, ReponsesDErreur) {
  // The engine's sentence is used when the body is an object whose "erreur" has a value, and a
  // number is turned into text: 42 gives "42". Plain text, an empty body, a null or an array fall
  // back on "Erreur" and the status.
  const struct {
    int statut;
    std::string corps;
    QString attendu;
  } cas[] = {
      {404, R"({"erreur":"Capture introuvable."})", "Capture introuvable."},
      {500, "Internal Server Error", "Erreur 500"},
      {500, "", "Erreur 500"},
      {409, R"({"erreur":null})", "Erreur 409"},
      {400, R"({"erreur":42})", "42"},
      {403, R"(["erreur"])", "Erreur 403"},
  };
  for (const auto& [statut, corps, attendu] : cas) {
    SCOPED_TRACE(corps);
    serveur_.repondre("POST", "/api/captures/3/epingler", statut, corps);
    const ApiException e = echec(api_.epingler(3));
    EXPECT_EQ(e.erreur, attendu);
    EXPECT_EQ(e.statut, statut);
  }
}

TEST_F(Api, SuccesSansJsonDonneUnObjetVide) {
  // With a 200, neither unreadable text nor valid JSON of another kind, such as [1,2] or a string,
  // is an error: callers receive an empty object and can look up keys in it.
  for (const char* corps : {"pas du json", "[1,2]", "", "\"texte\""}) {
    SCOPED_TRACE(corps);
    serveur_.repondre("POST", "/api/captures/1/ocr", 200, corps, "text/plain");
    EXPECT_EQ(attendre(api_.ocr(1)), Json::object());
  }
}

TEST_F(Api, SanteNeFaillitJamais) {
  serveur_.repondre("GET", "/api/sante", 404, R"({"nom":"Quillax"})");
  EXPECT_EQ(attendre(api_.sante()), std::nullopt) << "404";
  serveur_.repondre("GET", "/api/sante", 200, "[1]");
  EXPECT_EQ(attendre(api_.sante()), std::nullopt) << "pas un objet";
  serveur_.repondre("GET", "/api/sante", 200, R"({"nom":"Quillax","version":"1.2.0"})");
  EXPECT_EQ(attendre(api_.sante()), (Json{{"nom", "Quillax"}, {"version", "1.2.0"}}));

  // The server now holds its answer. The 5 s bound the test's own wait, so the probe has to give
  // up by itself before then and report nothing rather than throw.
  serveur_.retenir("GET", "/api/sante");
  EXPECT_EQ(attendre(api_.sante(), std::chrono::seconds(5)), std::nullopt) << "réponse trop lente";

  // A port that was free a moment ago stands for an engine that is not running.
  ApiQuillax ferme(QStringLiteral("http://127.0.0.1:%1").arg(test::port_libre()));
  EXPECT_EQ(attendre(ferme.sante()), std::nullopt) << "port fermé";
}

TEST_F(Api, EchecSousHttpNEstPasUneApiException) {
  // Nothing listening, then a server that hangs up at once: the user reads a French sentence,
  // the log keeps the network layer's own words and the route.
  QTcpServer raccrocheur;
  ASSERT_TRUE(raccrocheur.listen(QHostAddress::LocalHost));
  QObject::connect(&raccrocheur, &QTcpServer::newConnection, [&] {
    // Loops until Qt returns null, meaning no connection is left waiting. The socket is released
    // through deleteLater because this code runs inside a signal.
    while (QTcpSocket* prise = raccrocheur.nextPendingConnection()) {
      prise->close();
      prise->deleteLater();
    }
  });
  // One row per way of failing below HTTP: a port where nobody listens, then a server that accepts
  // and closes. The detail is what the log must hold, route first.
  const struct {
    quint16 port;
    QNetworkReply::NetworkError code;
    const char* detail;
  } cas[] = {{static_cast<quint16>(test::port_libre()), QNetworkReply::ConnectionRefusedError,
              "/api/reglages: Connection refused"},
             {raccrocheur.serverPort(), QNetworkReply::RemoteHostClosedError, "/api/reglages: Connection closed"}};
  for (const auto& c : cas) {
    SCOPED_TRACE(c.detail);
    ApiQuillax client(QStringLiteral("http://127.0.0.1:%1").arg(c.port));
    try {
      attendre(client.lireReglages());
      ADD_FAILURE() << "pas d'échec";
    } catch (const ErreurReseau& echec) {
      // The sentence depends on the network error code alone, so it can be compared with the one
      // descriptionReseau gives for that code.
      EXPECT_EQ(QString::fromUtf8(echec.what()), descriptionReseau(c.code));
      EXPECT_TRUE(QString::fromUtf8(echec.what()).contains("moteur de capture")) << echec.what();
    }
    QFile journal(QString::fromStdString((env_.donnees() / "app.log").string()));
    ASSERT_TRUE(journal.open(QIODevice::ReadOnly));
    // The log still holds the lines of the earlier row, so the check relies on the two details
    // being different. Case is ignored in the network layer's wording.
    EXPECT_TRUE(QString::fromUtf8(journal.readAll()).contains(QString::fromUtf8(c.detail), Qt::CaseInsensitive));
  }
}

TEST_F(Api, RequeteDeListeEncodeeCommeUnFormulaire) {
  serveur_.repondre("GET", "/api/captures", 200, "{\"captures\":[" + CAPTURE + "," + CAPTURE + "]}");
  EXPECT_EQ(attendre(api_.lister()).size(), 2u);
  attendre(api_.lister(200, QStringLiteral("a b")));
  attendre(api_.lister(1000, QStringLiteral("é&=+~")));
  const auto recues = serveur_.requetes();
  ASSERT_EQ(recues.size(), 3u);
  // With no arguments the limit is 200 and an empty search adds no q at all.
  EXPECT_EQ(recues[0].cible, "/api/captures?limite=200");
  EXPECT_EQ(recues[1].cible, "/api/captures?limite=200&q=a+b");
  // Form encoding rather than plain URL encoding: a space becomes +, so a real + must become %2B.
  // The é goes out as its two UTF-8 bytes, %C3%A9, and ~ stays as it is.
  EXPECT_EQ(recues[2].cible, "/api/captures?limite=1000&q=%C3%A9%26%3D%2B~");
}

TEST_F(Api, ListeSansTableauEchoueEnType) {
  // Three shapes that cannot be read as a list of captures: no key, an object where the array
  // should be, and an entry that has a uuid but lacks the other fields. They must throw rather
  // than pass for an empty list.
  for (const char* corps : {R"({})", R"({"captures":{}})", R"({"captures":[{"uuid":"u"}]})"}) {
    SCOPED_TRACE(corps);
    serveur_.repondre("GET", "/api/captures", 200, corps);
    EXPECT_THROW(attendre(api_.lister()), ErreurType);
  }
  serveur_.repondre("GET", "/api/fenetres", 200, R"({"autre":[]})");
  EXPECT_THROW(attendre(api_.fenetres()), ErreurType);
  // A window without a title is accepted, unlike a capture without its fields: the second entry is
  // kept with its id.
  serveur_.repondre("GET", "/api/fenetres", 200, R"({"fenetres":[{"id":5,"titre":"Notes"},{"id":6}]})");
  const auto fenetres = attendre(api_.fenetres());
  ASSERT_EQ(fenetres.size(), 2u);
  EXPECT_EQ(fenetres[0].titre, "Notes");
  EXPECT_EQ(fenetres[1].id, 6);
}

TEST_F(Api, CorpsEnvoyesDansLOrdre) {
  serveur_.repondre("POST", "/api/captures", 201, CAPTURE);
  serveur_.repondre("POST", "/api/captures/3/recadrer", 201, CAPTURE);
  serveur_.repondre("POST", "/api/captures/3/annoter", 200, CAPTURE);
  serveur_.repondre("POST", "/api/captures/3/analyse", 200, R"({"texte":"un chat"})");
  // The second argument is the delay. The options left out appear in the body as ecran 1, fenetre
  // 0 and ephemere false.
  EXPECT_EQ(attendre(api_.capturer(QStringLiteral("plein"), 0)).id, 3);
  attendre(api_.capturer(QStringLiteral("fenetre"), 3, {.ecran = 2, .fenetre = 77, .ephemere = true}));
  attendre(api_.recadrer(3, 10, 20, 300, 400));
  attendre(api_.annoter(3, QByteArray("PNG"), Json::array({{{"type", "ligne"}}})));
  EXPECT_EQ(attendre(api_.analyser(3, QStringLiteral("Que voit-on ?"))), (Json{{"texte", "un chat"}}));
  const auto recues = serveur_.requetes();
  ASSERT_EQ(recues.size(), 5u);
  // Bodies are compared as text, so the order of the keys counts as well as their values.
  EXPECT_EQ(recues[0].corps, R"({"mode":"plein","ecran":1,"fenetre":0,"delai":0,"ephemere":false})");
  EXPECT_EQ(recues[1].corps, R"({"mode":"fenetre","ecran":2,"fenetre":77,"delai":3,"ephemere":true})");
  EXPECT_EQ(recues[2].corps, R"({"x":10,"y":20,"largeur":300,"hauteur":400})");
  // The image travels as base64 inside the JSON: the three bytes of "PNG" become UE5H.
  EXPECT_EQ(recues[3].corps, R"({"image":"UE5H","annotations":[{"type":"ligne"}]})");
  EXPECT_EQ(recues[4].corps, R"({"question":"Que voit-on ?"})");
}

TEST_F(Api, ExporterNEnvoieQueCeQuiEstDonne) {
  serveur_.repondre("POST", "/api/captures/3/exporter", 200, R"({"chemin":"/srv/exports/quillax_1.png"})");
  EXPECT_EQ(attendre(api_.exporter(3)), "/srv/exports/quillax_1.png");
  // An empty path counts as no path: the body stays {} instead of carrying "chemin" with an empty
  // value.
  attendre(api_.exporter(3, std::nullopt, QString()));
  attendre(api_.exporter(3, QStringLiteral("png")));
  attendre(api_.exporter(3, QStringLiteral("jpg"), QStringLiteral("/srv/x")));
  attendre(api_.exporter(3, std::nullopt, QStringLiteral("/srv/x")));
  const auto recues = serveur_.requetes();
  ASSERT_EQ(recues.size(), 5u);
  EXPECT_EQ(recues[0].corps, "{}");
  EXPECT_EQ(recues[1].corps, "{}");
  EXPECT_EQ(recues[2].corps, R"({"format":"png"})");
  EXPECT_EQ(recues[3].corps, R"({"format":"jpg","chemin":"/srv/x"})");
  EXPECT_EQ(recues[4].corps, R"({"chemin":"/srv/x"})");
  // A 200 whose path is a number is refused as a type error, not converted to text as the settings
  // are.
  serveur_.repondre("POST", "/api/captures/3/exporter", 200, R"({"chemin":12})");
  EXPECT_THROW(attendre(api_.exporter(3)), ErreurType);
}

TEST_F(Api, DerniereCapture) {
  serveur_.repondre("GET", "/api/captures/derniere", 404, R"({"erreur":"Aucune capture."})");
  // For this route a 404 means that no capture exists yet, an ordinary answer, so it becomes an
  // empty optional. Another failure, such as the 500 below, still throws.
  EXPECT_EQ(attendre(api_.derniere()), std::nullopt);
  serveur_.repondre("GET", "/api/captures/derniere", 200, CAPTURE);
  EXPECT_EQ(attendre(api_.derniere())->uuid, "0123456789abcdef0123456789abcdef");
  serveur_.repondre("GET", "/api/captures/derniere", 500, R"({"erreur":"disque plein"})");
  EXPECT_EQ(echec(api_.derniere()).statut, 500);
}

TEST_F(Api, ImagesBrutes) {
  // The explicit length of 8 keeps the zero byte and the x after it; built from the literal alone,
  // the string would stop at the zero. The comparison then shows that the client does not treat
  // the image as text.
  serveur_.repondre("GET", "/api/captures/3/image", 200, std::string("\x89PNG\r\n\0x", 8), "image/png");
  EXPECT_EQ(attendre(api_.imageBytes(3)), QByteArray("\x89PNG\r\n\0x", 8));
  attendre(api_.imageBytes(3, true));
  EXPECT_EQ(serveur_.requetes().back().cible, "/api/captures/3/image?version=brute");

  serveur_.repondre("GET", "/api/captures/3/image", 404, R"({"erreur":"Capture introuvable."})");
  // A missing image gets the client's own sentence with the code written in it, and no status,
  // even though the engine sent a sentence. With a 500 the engine's sentence is kept.
  const ApiException image = echec(api_.imageBytes(3));
  EXPECT_EQ(image.erreur, "Image indisponible (404).");
  EXPECT_EQ(image.statut, std::nullopt);
  serveur_.repondre("GET", "/api/captures/3/image", 500, R"({"erreur":"Fichier de l'image introuvable."})");
  EXPECT_EQ(echec(api_.imageBytes(3)).erreur, "Fichier de l'image introuvable.") << "la phrase du moteur, telle quelle";

  serveur_.repondre("GET", "/api/fenetres/9/apercu", 404, R"({"erreur":"Fenêtre introuvable."})");
  // A window preview differs from an image: its 404 keeps both the engine's sentence and the
  // status. The client's wording comes in when the body is not JSON, as with "boum".
  const ApiException apercu = echec(api_.apercuFenetre(9));
  EXPECT_EQ(apercu.erreur, "Fenêtre introuvable.");
  EXPECT_EQ(apercu.statut, 404);
  serveur_.repondre("GET", "/api/fenetres/9/apercu", 500, "boum", "text/plain");
  EXPECT_EQ(echec(api_.apercuFenetre(9)).erreur, "Aperçu indisponible (500).");
}

TEST_F(Api, UnImageEn401NeRelitPasLeJeton) {
  ecrireJeton("ancien");
  api_.lireJeton();
  ecrireJeton("nouveau");
  serveur_.repondre("GET", "/api/captures/3/image", 401, "{}");
  serveur_.repondre("GET", "/api/autorisations", 200, "{}");
  // An image route answering 401 does not touch the token in memory, so the next call still sends
  // "ancien" although the file says "nouveau". Compare with Un401RelitLeJeton, where the refusal
  // of a JSON route triggers the reading.
  echec(api_.imageBytes(3));
  attendre(api_.autorisationEcran());
  EXPECT_EQ(entete(serveur_.requetes().back(), "X-Quillax-Jeton"), "ancien");
}

TEST_F(Api, ImportMultipart) {
  ecrireJeton("jeton");
  // The quotes in the name would end the quoted filename of the multipart header too soon; they
  // are expected as %22, while the spaces stay.
  const fs::path fichier = env_.donnees() / "vue \"du\" port.png";
  // Twelve bytes with a zero among them, so a body handled as a C string would arrive cut after
  // four.
  std::ofstream(fichier, std::ios::binary) << std::string("\x89PNG\0donnees", 12);
  serveur_.repondre("POST", "/api/captures/importer", 201, CAPTURE);
  EXPECT_EQ(attendre(api_.importerFichier(QString::fromStdString(fichier.string()))).id, 3);
  const auto r = serveur_.requetes().back();
  EXPECT_EQ(entete(r, "X-Quillax-Jeton"), "jeton");
  EXPECT_EQ(entete(r, "Connection"), "close");
  // Only the start is compared, because the boundary that follows is not known in advance. Looking
  // from position 0 and expecting 0 means "begins with".
  EXPECT_EQ(entete(r, "Content-Type").rfind("multipart/form-data; boundary=", 0), 0u);
  ASSERT_EQ(r.fichiers.count("fichier"), 1u);
  const auto& partie = r.fichiers.find("fichier")->second;
  EXPECT_EQ(partie.filename, "vue %22du%22 port.png");
  EXPECT_EQ(partie.content_type, "application/octet-stream");
  EXPECT_EQ(partie.content, std::string("\x89PNG\0donnees", 12));

  // A file that cannot be opened fails the task with a runtime_error.
  EXPECT_THROW(attendre(api_.importerFichier(QStringLiteral("/nulle/part.png"))), std::runtime_error);
}

TEST_F(Api, ReglagesEnTexte) {
  serveur_.repondre("GET", "/api/reglages", 200, R"({"theme":"sombre","qualite":92,"copie_auto":"1"})");
  // Settings are held as text whatever their JSON type: the number 92 is read as "92", and "1"
  // stays "1".
  EXPECT_EQ(attendre(api_.lireReglages()),
            (Reglages{{"theme", "sombre"}, {"qualite", "92"}, {"copie_auto", "1"}}));
  // Sends the body back, so a single call checks both what was written and how the answer is
  // decoded.
  serveur_.definir("PUT", "/api/reglages", [](const httplib::Request& requete, httplib::Response& reponse) {
    reponse.set_content(requete.body, "application/json");
  });
  EXPECT_EQ(attendre(api_.ecrireReglages({{"theme", "clair"}})), (Reglages{{"theme", "clair"}}));
  EXPECT_EQ(serveur_.requetes().back().corps, R"({"theme":"clair"})");
}

TEST_F(Api, SupprimerEtCopier) {
  serveur_.repondre("DELETE", "/api/captures/3", 200, R"({"ok":true})");
  serveur_.repondre("POST", "/api/captures/3/presse-papiers", 200, R"({"ok":true})");
  attendre(api_.supprimer(3));
  attendre(api_.copierPressePapiers(3));
  EXPECT_EQ(serveur_.requetes()[0].methode, "DELETE");
  serveur_.repondre("DELETE", "/api/captures/3", 404, R"({"erreur":"Capture introuvable."})");
  EXPECT_EQ(echec(api_.supprimer(3)).erreur, "Capture introuvable.");
}

TEST_F(Api, AutorisationSeulementBooleenne) {
  // Empty means that the engine does not know. Null, the text "oui" or a missing key must not be
  // taken for a yes or for a no.
  const struct {
    const char* corps;
    std::optional<bool> attendu;
  } cas[] = {{R"({"ecran":true})", true}, {R"({"ecran":false})", false}, {R"({"ecran":null})", std::nullopt},
             {R"({"ecran":"oui"})", std::nullopt}, {R"({})", std::nullopt}};
  for (const auto& [corps, attendu] : cas) {
    SCOPED_TRACE(corps);
    serveur_.repondre("GET", "/api/autorisations", 200, corps);
    EXPECT_EQ(attendre(api_.autorisationEcran()), attendu);
  }
}

TEST_F(Api, VignettesEnCacheJusquAOubli) {
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  {
    // The inner block ends the buffer's life before the bytes are served.
    QBuffer tampon(&png);
    image.save(&tampon, "PNG");
  }
  serveur_.repondre("GET", "/api/captures/3/vignette", 200, png.toStdString(), "image/png");
  EXPECT_EQ(api_.urlVignette(3), serveur_.adresse() + "/api/captures/3/vignette");
  EXPECT_EQ(attendre(api_.vignette(3)).size(), QSize(4, 3));
  // Served from the cache: the count stays at 1 until the thumbnail is forgotten, and the next
  // demand brings it to 2.
  attendre(api_.vignette(3));
  EXPECT_EQ(serveur_.requetes().size(), 1u);
  api_.oublierVignette(3);
  attendre(api_.vignette(3));
  EXPECT_EQ(serveur_.requetes().size(), 2u);

  serveur_.repondre("DELETE", "/api/captures/3", 200, R"({"ok":true})");
  attendre(api_.supprimer(3));
  EXPECT_EQ(api_.cacheVignettes().taille(), 0u) << "une capture supprimée ne garde pas sa vignette";
}

TEST_F(Api, DeuxDemandesDeLaMemeVignetteUneSeuleRequete) {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::blue);
  QByteArray png;
  {
    QBuffer tampon(&png);
    image.save(&tampon, "PNG");
  }
  serveur_.repondre("GET", "/api/captures/5/vignette", 200, png.toStdString(), "image/png");
  // Both are asked for before the event loop turns, so the second finds the first still on its way
  // and joins it instead of sending its own request.
  Tache<QImage> premiere = api_.vignette(5);
  Tache<QImage> seconde = api_.vignette(5);
  EXPECT_EQ(attendre(premiere).size(), QSize(6, 4));
  EXPECT_EQ(attendre(seconde).size(), QSize(6, 4));
  EXPECT_EQ(serveur_.requetes().size(), 1u);

  // Forgotten while on its way: the picture that comes is handed over but not kept.
  api_.oublierVignette(5);
  Tache<QImage> enVol = api_.vignette(5);
  api_.oublierVignette(5);
  EXPECT_EQ(attendre(enVol).size(), QSize(6, 4));
  EXPECT_EQ(api_.cacheVignettes().taille(), 0u);
  // The cache was left empty by the forgotten flight, so this one goes to the server: the first
  // shared request, the flight and this call make 3.
  attendre(api_.vignette(5));
  EXPECT_EQ(serveur_.requetes().size(), 3u);

  serveur_.repondre("GET", "/api/captures/6/vignette", 200, "pas une image", "image/png");
  // Bytes that are no image make both sharers fail on one request, the fourth. The next demand
  // sends a fifth, so a failure leaves neither a cached entry nor a pending one behind.
  Tache<QImage> illisible = api_.vignette(6);
  Tache<QImage> partagee = api_.vignette(6);
  EXPECT_THROW(attendre(illisible), std::runtime_error);
  EXPECT_THROW(attendre(partagee), std::runtime_error);
  EXPECT_THROW(attendre(api_.vignette(6)), std::runtime_error) << "un échec n'est pas gardé: on redemande";
  EXPECT_EQ(serveur_.requetes().size(), 5u);
}

// What each call gives: nothing, or the text a screen would show for its failure.
using Appel = std::function<Tache<void>(ApiQuillax&)>;

// Catches whatever was thrown, so the same helper serves refusals by the engine, network errors
// and time limits.
std::optional<QString> issue(Tache<void> tache) {
  try {
    attendre(tache);
  } catch (...) {
    return texteErreur(std::current_exception());
  }
  return std::nullopt;
}

// Drops the result so that calls of different types fit in one list. The task is taken by value
// and so lives in the coroutine's own frame, even when the caller passed a temporary.
template <class T>
Tache<void> sansValeur(Tache<T> tache) {
  co_await tache;
}

// Every kind of call the client makes, by route.
std::vector<std::pair<std::string, Appel>> appels(const fs::path& fichier) {
  // The label doubles as data: the time limit test cuts it at the space to get the method and the
  // path to hold. A new entry must keep that form and name the route really called.
  return {
      {"GET /api/captures", [](ApiQuillax& a) { return sansValeur(a.lister()); }},
      {"POST /api/captures", [](ApiQuillax& a) { return sansValeur(a.capturer(QStringLiteral("plein"), 0)); }},
      {"POST /api/captures/importer",
       [fichier](ApiQuillax& a) { return sansValeur(a.importerFichier(QString::fromStdString(fichier.string()))); }},
      {"GET /api/captures/3/vignette", [](ApiQuillax& a) { return sansValeur(a.vignette(3)); }},
      {"GET /api/captures/3/image", [](ApiQuillax& a) { return sansValeur(a.imageBytes(3)); }},
      {"GET /api/fenetres/9/apercu", [](ApiQuillax& a) { return sansValeur(a.apercuFenetre(9)); }},
      {"PUT /api/reglages", [](ApiQuillax& a) { return sansValeur(a.ecrireReglages({{"theme", "clair"}})); }},
      {"DELETE /api/captures/3", [](ApiQuillax& a) { return a.supprimer(3); }},
      {"POST /api/captures/3/annoter", [](ApiQuillax& a) { return sansValeur(a.annoter(3, "PNG", Json::array())); }},
      {"POST /api/captures/3/ocr", [](ApiQuillax& a) { return sansValeur(a.ocr(3)); }},
      {"POST /api/captures/3/analyse", [](ApiQuillax& a) { return sansValeur(a.analyser(3, QStringLiteral("?"))); }},
      {"POST /api/captures/3/cirrano", [](ApiQuillax& a) { return sansValeur(a.cirrano(3)); }},
  };
}

TEST_F(Api, IndisponibleChaqueAppelEchoueAussitotSaufLaSante) {
  const fs::path fichier = env_.donnees() / "a.png";
  std::ofstream(fichier) << "png";
  serveur_.repondre("GET", "/api/sante", 200, R"({"nom":"Quillax"})");
  const QString raison = QStringLiteral("Le moteur redémarre: réessayez dans un instant.");
  api_.definirIndisponible(raison);
  for (const auto& [route, appel] : appels(fichier)) {
    SCOPED_TRACE(route);
    // The event loop has not turned since the call, so a finished task proves that the refusal did
    // not come from the network. The assertion also guards the reading of the result below.
    Tache<void> tache = appel(api_);
    ASSERT_TRUE(tache.terminee()) << "sans attendre le réseau";
    try {
      tache.resultat();
      ADD_FAILURE() << "pas d'échec";
    } catch (const ApiException& refus) {
      EXPECT_EQ(refus.erreur, raison);
      EXPECT_EQ(refus.statut, std::nullopt);
    }
  }
  EXPECT_TRUE(attendre(api_.sante()).has_value()) << "le superviseur garde sa sonde";
  EXPECT_FALSE(attendre(api_.jetonRefuse()));
  // The two are the health probe and the token check, which still go out while the client is
  // declared unavailable; the refused calls left no trace on the server.
  EXPECT_EQ(serveur_.requetes().size(), 2u) << "rien d'autre n'est parti";

  // An empty reason lifts the state, and the same client works again.
  api_.definirIndisponible(std::nullopt);
  serveur_.repondre("GET", "/api/captures", 200, R"({"captures":[]})");
  EXPECT_TRUE(attendre(api_.lister()).empty());
}

TEST_F(Api, JetonRefuseSeulementSurUn401) {
  ecrireJeton("ancien");
  // Loads the old token before the file changes. The check must send "nouveau", so it reads the
  // file itself instead of trusting what is in memory.
  api_.lireJeton();
  ecrireJeton("nouveau");
  // A 404 or a 500 says nothing against the token, and neither does a closed port further down: a
  // false here does not mean that the engine is well.
  const std::pair<int, bool> cas[] = {{401, true}, {404, false}, {200, false}, {500, false}};
  for (const auto& [statut, refuse] : cas) {
    SCOPED_TRACE(statut);
    serveur_.repondre("GET", "/api/captures/derniere", statut, "{}");
    EXPECT_EQ(attendre(api_.jetonRefuse()), refuse);
    EXPECT_EQ(entete(serveur_.requetes().back(), "X-Quillax-Jeton"), "nouveau") << "le jeton relu";
  }
  ApiQuillax ferme(QStringLiteral("http://127.0.0.1:%1").arg(test::port_libre()));
  EXPECT_FALSE(attendre(ferme.jetonRefuse())) << "personne ne répond";
}

// An engine that never answers: each call ends at its limit with a sentence, never Qt's
// "Operation canceled" nor an endless wait.
TEST_F(Api, ChaqueAppelSArreteASaLimiteAvecUnePhrase) {
  // The import needs a readable file; without one it would fail before reaching the network and
  // give another sentence.
  const fs::path fichier = env_.donnees() / "a.png";
  std::ofstream(fichier) << "png";
  const auto courte = std::chrono::milliseconds(200);
  // The five limits are shortened together, so whichever one a route uses, its call ends in 200
  // ms.
  ApiQuillax api(serveur_.adresse(), {courte, courte, courte, courte, courte});
  const auto liste = appels(fichier);
  for (const auto& [route, appel] : liste) {
    // For "GET /api/captures" the space is at 3: the method is the first three characters and the
    // path starts at 4.
    const auto blanc = route.find(' ');
    serveur_.retenir(route.substr(0, blanc), route.substr(blanc + 1));
  }
  // The limit is 200 ms but the sentence says 1 s: a duration under a second is not shown as 0.
  const QString phrase = QStringLiteral(
      "Le moteur de capture n'a pas répondu en 1 s. Réessayez; si cela se répète, copiez le diagnostic puis relancez "
      "Quillax.");
  for (const auto& [route, appel] : liste) {
    SCOPED_TRACE(route);
    EXPECT_EQ(issue(appel(api)), phrase);
  }
}

// The limit is the route's: while an ordinary call is cut, a recognition, an analysis, an
// upload or a delayed capture held just as long still waits, and gets its answer.
TEST_F(Api, LesRoutesLonguesAttendentPlusLongtemps) {
  // Shared ownership, because the handlers keep their copy inside the server and may still be
  // waiting on it after the test's own variable is gone.
  auto vanne = std::make_shared<test::Vanne>();
  vanne->fermer();
  const auto retenue = [vanne](std::string corps) {
    return [vanne, corps](const httplib::Request&, httplib::Response& reponse) {
      vanne->attendre();
      reponse.set_content(corps, "application/json");
    };
  };
  serveur_.definir("POST", "/api/captures/3/epingler", retenue(CAPTURE));
  serveur_.definir("POST", "/api/captures/3/ocr", retenue(R"({"texte":"Quillax"})"));
  serveur_.definir("POST", "/api/captures/3/analyse", retenue(R"({"texte":"un chat"})"));
  serveur_.definir("POST", "/api/captures", retenue(CAPTURE));
  serveur_.definir("POST", "/api/captures/3/cirrano", retenue(R"({"lien":"x"})"));
  const auto courte = std::chrono::milliseconds(200);
  const auto longue = std::chrono::seconds(60);
  // The capture limit is deliberately short: the capture asked for with a 60 s delay must outlast
  // it, which shows that the delay counts on top of the limit.
  ApiQuillax api(serveur_.adresse(), {.ordinaire = courte,
                                      .capture = courte,
                                      .reconnaissance = longue,
                                      .analyse = longue,
                                      .televersement = longue});
  // These are started before the short calls, so by the time those have been cut, the long ones
  // have waited at least as long.
  Tache<Json> reconnaissance = api.ocr(3);
  Tache<Json> analyse = api.analyser(3, QStringLiteral("?"));
  Tache<Json> televersement = api.cirrano(3);
  Tache<Capture> retardee = api.capturer(QStringLiteral("plein"), 60);
  Tache<Capture> immediate = api.capturer(QStringLiteral("plein"), 0);
  // Waiting for the two cuts is what lets the time pass; no sleep is needed. The same capture
  // route is cut here with a delay of 0.
  EXPECT_TRUE(issue(sansValeur(api.epingler(3))).has_value());
  EXPECT_TRUE(issue(sansValeur(immediate)).has_value());
  EXPECT_FALSE(reconnaissance.terminee());
  EXPECT_FALSE(analyse.terminee());
  EXPECT_FALSE(televersement.terminee());
  EXPECT_FALSE(retardee.terminee());
  // Opened after the checks above and before the waits below: earlier, the long calls could finish
  // too soon; later, they would hang until their own limit.
  vanne->ouvrir();
  EXPECT_EQ(attendre(reconnaissance), (Json{{"texte", "Quillax"}}));
  EXPECT_EQ(attendre(analyse), (Json{{"texte", "un chat"}}));
  EXPECT_EQ(attendre(televersement), (Json{{"lien", "x"}}));
  EXPECT_EQ(attendre(retardee).id, 3);
}

// Against the real engine: the token it writes, and its refusals.
class ApiMoteur : public testing::Test {
 protected:
  test::EnvironnementIsole env_;
};

TEST_F(ApiMoteur, LitLeJetonEcritParLeMoteurEtSuitSesChangements) {
  test::Moteur moteur;
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  // The port may not be open yet, and the token is the engine's to write, so the client's calls
  // wait for this.
  ASSERT_TRUE(moteur.attendre_pret());
  const auto sante = attendre(api.sante());
  ASSERT_TRUE(sante.has_value());
  EXPECT_EQ(sante->at("nom"), "Quillax");
  EXPECT_NO_THROW(attendre(api.autorisationEcran()));

  // The engine follows the file but the client still holds the former token: the next call is
  // refused, and the refusal makes the client read the new one.
  std::ofstream(env_.donnees() / "jeton.txt", std::ios::trunc) << "fedcba9876543210fedcba9876543210";
  // Called on the spot so that e can be const. If nothing is thrown, the empty exception returned
  // makes both checks below fail.
  const ApiException e = [&] {
    try {
      attendre(api.autorisationEcran());
    } catch (const ApiException& refus) {
      return refus;
    }
    return ApiException({}, std::nullopt);
  }();
  EXPECT_EQ(e.erreur, "Accès refusé par le backend (jeton).");
  EXPECT_EQ(e.statut, 401);
  EXPECT_NO_THROW(attendre(api.autorisationEcran())) << "le jeton relu sert à l'appel suivant";

  try {
    // A new data folder holds no such capture, so the real engine gives the 404 that the scripted
    // server imitated in ImagesBrutes.
    attendre(api.imageBytes(987654));
    ADD_FAILURE() << "image d'une capture absente";
  } catch (const ApiException& absente) {
    EXPECT_EQ(absente.erreur, "Image indisponible (404).");
    EXPECT_EQ(absente.statut, std::nullopt);
  }
}

TEST_F(ApiMoteur, SansJetonPuisJetonEcritParLeMoteurSansRedemarrage) {
  test::Moteur moteur;
  ApiQuillax api(QStringLiteral("http://127.0.0.1:%1").arg(moteur.port()));
  ASSERT_TRUE(moteur.attendre_pret());
  fs::remove(env_.donnees() / "jeton.txt");
  // No file reads as an empty token, not as an error. The call that follows is refused, and by
  // then the engine has written a new file, which the next call picks up.
  EXPECT_EQ(api.lireJeton(), "");
  EXPECT_THROW(attendre(api.autorisationEcran()), ApiException) << "parti avec un jeton vide";
  ASSERT_TRUE(fs::exists(env_.donnees() / "jeton.txt")) << "le moteur a écrit un nouveau jeton";
  EXPECT_NO_THROW(attendre(api.autorisationEcran()));
}

// Where the desktop serves no clipboard to the engine, the application's window copies the
// capture when it has the focus; without it the user is told to bring it forward. Any other
// failed copy keeps the engine's sentence.
TEST_F(Api, CopieParLaFenetreQuandLeBureauNeSertPasLeMoteur) {
  QImage image(6, 4, QImage::Format_RGB32);
  image.fill(Qt::red);
  QByteArray png;
  QBuffer tampon(&png);
  tampon.open(QIODevice::WriteOnly);
  image.save(&tampon, "PNG");
  // The image route is needed because the engine's refusal carries no picture: the client has to
  // fetch it before the window can copy it.
  serveur_.repondre("GET", "/api/captures/3/image", 200, png.toStdString(), "image/png");
  serveur_.repondre("POST", "/api/captures/3/presse-papiers", 500,
                    R"({"erreur":"wl-copy a échoué: x","presse_papiers_indisponible":true})");

  // No window exists yet, so none has the focus and the copy cannot be made in the engine's place.
  EXPECT_EQ(echec(api_.copierPressePapiers(3)).erreur, MESSAGE_COPIE_FENETRE);

  QWidget fenetre;
  fenetre.show();
  fenetre.activateWindow();
  // The focus is granted by the window system a little after the request, and the copy depends on
  // it. The server's answer is unchanged, so the focus alone makes the difference.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&fenetre));
  attendre(api_.copierPressePapiers(3));
  EXPECT_EQ(QGuiApplication::clipboard()->image().size(), QSize(6, 4));
  EXPECT_EQ(QGuiApplication::clipboard()->image().pixelColor(0, 0), QColor(Qt::red));

  // The sentence is the same but without the presse_papiers_indisponible mark. The window is still
  // there, yet no copy by it is tried: the mark decides, not the wording.
  serveur_.repondre("POST", "/api/captures/3/presse-papiers", 500, R"({"erreur":"wl-copy a échoué: x"})");
  EXPECT_EQ(echec(api_.copierPressePapiers(3)).erreur, "wl-copy a échoué: x");
}

}  // namespace
}  // namespace quillax
