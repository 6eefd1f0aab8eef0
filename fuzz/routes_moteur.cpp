// Requests to the engine's whole route table, behind the token: the input's
// first line is the method and the path, the rest the body; the harness adds
// the token. The capture core is a stand-in, and nothing leaves the process
// for an outside program or the network, so that delays and time limits do
// not slow the fuzzing. The engine must answer every request, never crash.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <thread>

#include "bibliotheque/db.hpp"
#include "capture/core.hpp"
#include "config/jeton.hpp"
#include "config/systeme.hpp"
#include "routes/table.hpp"

namespace quillax::capture {

namespace {

// One display of 64 x 48 and one window of 32 x 24, grabbed at once.
class SaisisseurFactice final : public Saisisseur {
 public:
  std::vector<Zone> moniteurs() override { return {{0, 0, 64, 48}, {0, 0, 64, 48}}; }
  Saisie saisir(const Zone& zone) override {
    Saisie saisie{zone.largeur, zone.hauteur, {}};
    saisie.bgrx.assign(static_cast<std::size_t>(zone.largeur) * zone.hauteur * 4, 0x80);
    return saisie;
  }
};

class AdaptateurFactice final : public Adaptateur {
 public:
  std::vector<Fenetre> lister_fenetres() override { return {{7, "Titre", "appli", 0, 0, 32, 24}}; }
  Image capturer_fenetre(const Fenetre& fenetre) override {
    return Image{fenetre.largeur, fenetre.hauteur, 3,
                 std::vector<std::uint8_t>(static_cast<std::size_t>(fenetre.largeur) * fenetre.hauteur * 3, 0x40)};
  }
};

// The core the routes are given in place of the system's own.
Noyau& noyau_factice() {
  static AdaptateurFactice adaptateur;
  static Noyau factice(
      adaptateur, [] { return std::make_unique<SaisisseurFactice>(); }, [](std::chrono::seconds) {},
      config::Systeme::Autre);
  return factice;
}

}  // namespace
}  // namespace quillax::capture

namespace {

int port = -1;
std::string jeton;

void echouer(const char* raison, const std::string& detail) {
  std::fprintf(stderr, "%s\n%s\n", raison, detail.substr(0, 500).c_str());
  std::abort();
}

// A private data folder; no outside program can be found, no request can
// leave through a proxy that does not exist, no text recognition library.
void isoler() {
  char modele[] = "/tmp/quillax-fuzz-XXXXXX";
  if (!mkdtemp(modele)) echouer("Dossier temporaire impossible", "");
  const std::string racine = modele;
  setenv("QUILLAX_DONNEES", (racine + "/donnees").c_str(), 1);
  setenv("HOME", racine.c_str(), 1);
  setenv("PATH", "", 1);
  setenv("ALL_PROXY", "http://127.0.0.1:9", 1);
  setenv("QUILLAX_TESSERACT", "/nulle/part/libtesseract.so", 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("DBUS_SESSION_BUS_ADDRESS");
}

bool termine_par(std::string_view texte, std::string_view fin) {
  return texte.size() >= fin.size() && texte.substr(texte.size() - fin.size()) == fin;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  isoler();
  quillax::db::init_db();
  jeton = quillax::config::jeton_local();
  static quillax::Service service;
  quillax::app::installer(service, quillax::capture::noyau_factice());
  // An export writes wherever its body says: not here.
  service.garde([](const httplib::Request& q, httplib::Response& r) {
    if (termine_par(q.path, "/exporter")) {
      r.status = 403;
      return true;
    }
    return quillax::app::verifier_jeton(q, r);
  });
  port = service.lier("127.0.0.1", 0);
  if (port < 0) echouer("Port introuvable", "");
  std::thread([] { service.servir(); }).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const std::string_view entree(reinterpret_cast<const char*>(donnees), taille);
  const std::size_t fin_ligne = entree.find('\n');
  if (fin_ligne == std::string_view::npos) return 0;
  const std::string_view ligne = entree.substr(0, fin_ligne);
  const std::string_view corps = entree.substr(fin_ligne + 1);
  // Only well-formed request lines: the frame itself is fuzzed elsewhere.
  const std::size_t blanc = ligne.find(' ');
  if (blanc == std::string_view::npos || ligne.find_first_of("\r\t", 0) != std::string_view::npos ||
      ligne.find(' ', blanc + 1) != std::string_view::npos || ligne.size() > 2000)
    return 0;
  const std::string requete = std::string(ligne) + " HTTP/1.1\r\nHost: moteur\r\nX-Quillax-Jeton: " + jeton +
                              "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(corps.size()) +
                              "\r\nConnection: close\r\n\r\n" + std::string(corps);

  const int prise = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  for (int essai = 0; connect(prise, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0; ++essai) {
    if (essai == 100) echouer("Connexion refusée", "");
    usleep(10'000);
  }
  const timeval limite{20, 0};
  setsockopt(prise, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  for (std::size_t envoye = 0; envoye < requete.size();) {
    const ssize_t n = send(prise, requete.data() + envoye, requete.size() - envoye, MSG_NOSIGNAL);
    if (n <= 0) break;
    envoye += static_cast<std::size_t>(n);
  }
  std::string reponse;
  char tampon[4096];
  for (;;) {
    const ssize_t n = recv(prise, tampon, sizeof tampon, 0);
    if (n == 0) break;
    if (n < 0) {
      if (errno == ECONNRESET) break;
      echouer("Pas de réponse dans le délai", reponse);
    }
    reponse.append(tampon, static_cast<std::size_t>(n));
  }
  close(prise);
  // With the token every request is answered, and never refused for it.
  static const std::set<int> connus = {200, 201, 400, 403, 404, 409, 413, 431, 500};
  int statut = 0;
  if (std::sscanf(reponse.c_str(), "HTTP/1.1 %3d ", &statut) != 1 || !connus.contains(statut))
    echouer("Réponse inattendue", std::string(ligne) + "\n" + reponse);
  return 0;
}
