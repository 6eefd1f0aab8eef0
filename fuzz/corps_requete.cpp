// Raw bytes sent to the engine's HTTP frame as one connection: request line,
// headers and a body of any kind (JSON, form-encoded, chunked, multipart).
// The frame must answer with a well-formed status or close the connection,
// never crash or hang, and keep serving the next connection.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>

#include "http/service.hpp"

namespace {

using quillax::Json;
using quillax::Requete;

int port = -1;

// Routes that read a body the way the engine's routes do.
void installer(quillax::Service& service) {
  const auto corps = [](const Requete& requete, httplib::Response& reponse) {
    quillax::repondre_json(reponse, requete.corps());
  };
  service.post("/corps/<int:cid>", corps);
  service.put("/corps", corps);
  service.post("/fichier", [](const Requete& requete, httplib::Response& reponse) {
    const auto* partie = requete.partie("fichier");
    quillax::repondre_json(reponse, Json{{"taille", partie ? partie->content.size() : 0}});
  });
}

void echouer(const char* raison, const std::string& reponse) {
  std::fprintf(stderr, "%s\n%s\n", raison, reponse.substr(0, 500).c_str());
  std::abort();
}

// Every status the frame and these routes may give; 500 only for a body that
// is valid JSON but not an object, which the engine reports as an internal error.
void verifier(const std::string& reponse) {
  if (reponse.empty()) return;  // closed without a word: allowed for garbage
  static const std::set<int> connus = {200, 400, 404, 405, 413, 414, 416, 431, 500};
  int statut = 0;
  if (std::sscanf(reponse.c_str(), "HTTP/1.1 %3d ", &statut) != 1 || !connus.contains(statut))
    echouer("Réponse inattendue", reponse);
  if (statut == 500 && reponse.find("doit être un objet JSON") == std::string::npos)
    echouer("Erreur interne", reponse);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  static quillax::Service service;
  installer(service);
  port = service.lier("127.0.0.1", 0);
  if (port < 0) {
    std::fprintf(stderr, "Port introuvable\n");
    std::exit(1);
  }
  std::thread([] { service.servir(); }).detach();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* donnees, std::size_t taille) {
  const int prise = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  // The server may still be starting on the first input.
  for (int essai = 0; connect(prise, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0; ++essai) {
    if (essai == 100) echouer("Connexion refusée", "");
    usleep(10'000);
  }
  // A hang is a fault: well past the frame's own read timeout.
  const timeval limite{20, 0};
  setsockopt(prise, SOL_SOCKET, SO_RCVTIMEO, &limite, sizeof limite);
  for (std::size_t envoye = 0; envoye < taille;) {
    const ssize_t n = send(prise, donnees + envoye, taille - envoye, MSG_NOSIGNAL);
    if (n <= 0) break;  // the server may close early on a refused request
    envoye += static_cast<std::size_t>(n);
  }
  shutdown(prise, SHUT_WR);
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
  verifier(reponse);
  return 0;
}
