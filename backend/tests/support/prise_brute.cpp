#include "support/prise_brute.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <stdexcept>

namespace quillax::test {

PriseBrute::PriseBrute(int port) : prise_(socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_port = htons(static_cast<std::uint16_t>(port));
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (prise_ < 0 || connect(prise_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0)
    throw std::runtime_error("connexion impossible au port " + std::to_string(port));
}

PriseBrute::~PriseBrute() { close(prise_); }

std::size_t PriseBrute::envoyer(std::string_view octets) {
  std::size_t envoye = 0;
  while (envoye < octets.size()) {
    // A peer that neither reads nor closes for this long has stopped taking bytes.
    pollfd attente{prise_, POLLOUT, 0};
    if (poll(&attente, 1, 10'000) <= 0) break;
    // MSG_NOSIGNAL turns a write to a closed connection into an error return; SIGPIPE would end
    // the whole test program.
    const ssize_t n = send(prise_, octets.data() + envoye, octets.size() - envoye, MSG_NOSIGNAL);
    if (n <= 0) break;
    envoye += static_cast<std::size_t>(n);
  }
  return envoye;
}

std::size_t PriseBrute::envoyer_blancs(std::size_t taille) {
  static const std::string bloc(1 << 20, ' ');
  std::size_t envoye = 0;
  while (envoye < taille) {
    // 2.5 MiB goes out as two blocks of 1 MiB, then one of 512 KiB.
    const std::size_t voulu = std::min(bloc.size(), taille - envoye);
    const std::size_t n = envoyer(std::string_view(bloc).substr(0, voulu));
    envoye += n;
    // A short count means the peer has stopped, and another try could wait 10 s more.
    if (n < voulu) break;
  }
  return envoye;
}

std::optional<std::string> PriseBrute::lire_jusqu_a_la_fin(std::chrono::milliseconds limite) {
  const auto fin = std::chrono::steady_clock::now() + limite;
  std::string recu;
  char tampon[4096];
  for (;;) {
    // Recomputed on each pass, so the limit covers the whole reply and a slow trickle cannot
    // extend it.
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(fin - std::chrono::steady_clock::now());
    pollfd attente{prise_, POLLIN, 0};
    if (reste.count() <= 0 || poll(&attente, 1, static_cast<int>(reste.count())) <= 0) return std::nullopt;
    const ssize_t n = recv(prise_, tampon, sizeof tampon, 0);
    // A close and a receive error both end the reply, keeping what had arrived.
    if (n <= 0) return recu;
    recu.append(tampon, static_cast<std::size_t>(n));
  }
}

int statut(const std::string& reponse) {
  int valeur = 0;
  return std::sscanf(reponse.c_str(), "HTTP/1.1 %3d ", &valeur) == 1 ? valeur : 0;
}

namespace {
std::size_t champ(pid_t pid, const std::string& nom) {
  std::ifstream etat("/proc/" + std::to_string(pid) + "/status");
  // The colon keeps a longer field name from matching; stoul skips the tab and stops before a unit
  // such as " kB".
  for (std::string ligne; std::getline(etat, ligne);)
    if (ligne.rfind(nom + ":", 0) == 0) return std::stoul(ligne.substr(nom.size() + 1));
  throw std::runtime_error(nom + " absent de /proc/" + std::to_string(pid) + "/status");
}
}  // namespace

std::size_t memoire_max_kio(pid_t pid) { return champ(pid, "VmHWM"); }
std::size_t nombre_de_fils(pid_t pid) { return champ(pid, "Threads"); }

}  // namespace quillax::test
