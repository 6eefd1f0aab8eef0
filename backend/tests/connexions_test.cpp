#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "config/jeton.hpp"
#include "http/connexion.hpp"
#include "support/dossier_temporaire.hpp"
#include "support/moteur.hpp"
#include "support/prise_brute.hpp"

namespace quillax {
namespace {

using namespace std::chrono_literals;
using test::EnvironnementIsole;
using test::Moteur;
using test::PriseBrute;

constexpr std::size_t CORPS_ANNONCE = 150'000'000;

// A request refused for its token or its route is answered at once and its
// connection closed: the 150 MB it announces are never read.
TEST(Connexions, CorpsDUneRequeteRefuseeJamaisLu) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  const std::string jeton = "X-Quillax-Jeton: " + config::jeton_local() + "\r\n";
  struct Cas {
    const char* requete;
    std::string entetes;
    int statut;
  };
  const Cas cas[] = {
      {"POST /api/captures", "", 401},
      {"PUT /api/reglages", "X-Quillax-Jeton: faux\r\n", 401},
      {"POST /api/sante", "", 404},
      {"POST /api/inconnue", jeton, 404},
      {"DELETE /api/captures/abc", jeton, 404},
      {"OPTIONS /api/captures", jeton, 404},
  };
  const std::size_t pic_avant = test::memoire_max_kio(moteur.pid());
  for (const auto& c : cas) {
    PriseBrute prise(moteur.port());
    ASSERT_TRUE(prise.envoyer(std::string(c.requete) + " HTTP/1.1\r\nHost: x\r\n" + c.entetes +
                              "Content-Length: " + std::to_string(CORPS_ANNONCE) + "\r\n\r\n"));
    const auto reponse = prise.lire_jusqu_a_la_fin(5s);
    ASSERT_TRUE(reponse) << c.requete << ": connexion gardée ouverte";
    EXPECT_EQ(test::statut(*reponse), c.statut) << c.requete << "\n" << *reponse;
    EXPECT_LT(prise.envoyer_blancs(CORPS_ANNONCE), 32u << 20) << c.requete;
  }
  EXPECT_LT(test::memoire_max_kio(moteur.pid()) - pic_avant, 16u * 1024);
}

// A head longer than the bound is refused before it is all received; one
// within it is served.
TEST(Connexions, EnteteBorne) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  const std::size_t long_ = 64u << 20;
  struct Cas {
    const char* nom;
    std::string entete;
    int statut;
  };
  const Cas cas[] = {
      {"ligne de requête", "GET /api/sante" + std::string(long_, 'a'), 431},
      {"en-tête", "GET /api/sante HTTP/1.1\r\nX-Long: " + std::string(long_, 'a'), 431},
      {"en-têtes nombreux", "GET /api/sante HTTP/1.1\r\n" + [] {
         std::string e;
         while (e.size() < (1u << 20)) e += "X-Un: 1\r\n";
         return e;
       }(), 431},
      {"juste sous la limite", "GET /api/sante HTTP/1.1\r\nX-Long: " + std::string(TAILLE_MAX_ENTETE - 100, 'a') +
                                   "\r\n\r\n", 200},
  };
  const std::size_t pic_avant = test::memoire_max_kio(moteur.pid());
  for (const auto& c : cas) {
    PriseBrute prise(moteur.port());
    const std::size_t envoye = prise.envoyer(c.entete);
    const auto reponse = prise.lire_jusqu_a_la_fin(5s);
    ASSERT_TRUE(reponse) << c.nom;
    EXPECT_EQ(test::statut(*reponse), c.statut) << c.nom << "\n" << *reponse;
    if (c.statut != 200) {
      EXPECT_LT(envoye, 32u << 20) << c.nom;
    }
  }
  EXPECT_LT(test::memoire_max_kio(moteur.pid()) - pic_avant, 16u * 1024);
}

// Connections that drip their head one byte at a time take at most
// CONNEXIONS_MAX threads (the others wait in the listening queue), are cut at
// the head's time limit, and the engine serves again afterwards.
TEST(Connexions, EntetesLentsBornesEnNombreEtEnDuree) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  const std::size_t fils_avant = test::nombre_de_fils(moteur.pid());
  std::vector<std::unique_ptr<PriseBrute>> prises;
  for (std::size_t i = 0; i < CONNEXIONS_MAX + 3; ++i) {
    prises.push_back(std::make_unique<PriseBrute>(moteur.port()));
    prises.back()->envoyer("GET /api/sante HTTP/1.1\r\n");
  }
  const auto debut = std::chrono::steady_clock::now();
  std::size_t fils_max = 0;
  while (std::chrono::steady_clock::now() - debut < DUREE_MAX_ENTETE + 2s) {
    for (auto& p : prises) p->envoyer("X");
    fils_max = std::max(fils_max, test::nombre_de_fils(moteur.pid()));
    std::this_thread::sleep_for(500ms);
  }
  EXPECT_LE(fils_max, fils_avant + CONNEXIONS_MAX);
  EXPECT_GE(fils_max, fils_avant + CONNEXIONS_MAX / 2);
  for (auto& p : prises) {
    const auto reponse = p->lire_jusqu_a_la_fin(2 * DUREE_MAX_ENTETE);
    ASSERT_TRUE(reponse) << "connexion jamais coupée";
    EXPECT_EQ(test::statut(*reponse), 408) << *reponse;
  }
  auto sante = moteur.client().Get("/api/sante");
  ASSERT_TRUE(sante);
  EXPECT_EQ(sante->status, 200);
}

// A client may open a connection ahead of its request, or send the request
// late on a loaded machine: the head's time runs from its first byte, and a
// connection that never began one is closed without a word, so that no
// refusal is ever read as the answer to a request sent on it later.
TEST(Connexions, ConnexionOuverteSansRequeteFermeeSansReponse) {
  EnvironnementIsole isole;
  Moteur moteur;
  ASSERT_TRUE(moteur.attendre_pret()) << moteur.sortie();
  PriseBrute muette(moteur.port());
  PriseBrute tardive(moteur.port());
  const auto ouverture = std::chrono::steady_clock::now();
  std::this_thread::sleep_until(ouverture + DUREE_MAX_ENTETE + 1s);
  ASSERT_TRUE(tardive.envoyer("GET /api/sante HTTP/1.1\r\nHost: x\r\n\r\n"));
  const auto reponse = tardive.lire_jusqu_a_la_fin(5s);
  ASSERT_TRUE(reponse) << "requête tardive sans réponse";
  EXPECT_EQ(test::statut(*reponse), 200) << *reponse;

  const auto silence = muette.lire_jusqu_a_la_fin(DUREE_MAX_ATTENTE + 5s);
  ASSERT_TRUE(silence) << "connexion muette jamais fermée";
  EXPECT_EQ(*silence, "");
  EXPECT_GE(std::chrono::steady_clock::now() - ouverture, DUREE_MAX_ATTENTE);
}

}  // namespace
}  // namespace quillax
