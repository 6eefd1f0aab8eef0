#include "http/connexion.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>

#include "base/json.hpp"

namespace quillax {

namespace {

using Horloge = std::chrono::steady_clock;
constexpr std::chrono::seconds DELAI_LECTURE{5};
constexpr std::chrono::seconds DELAI_ECRITURE{5};
// Once answered, a refused body is drained this long at most so that the
// client reads the answer instead of a reset.
constexpr std::chrono::milliseconds DUREE_VIDANGE{500};
constexpr std::size_t TAILLE_MAX_VIDANGE = 1 << 20;

// Set while a connection is served on the accepting thread because no thread
// of its own could be made: it is refused at once.
thread_local bool sans_fil = false;

bool attendre(int prise, short evenement, std::chrono::milliseconds delai) {
  pollfd attente{prise, evenement, 0};
  const int n = poll(&attente, 1, static_cast<int>(std::max<std::int64_t>(delai.count(), 0)));
  return n > 0;
}

enum class Refus { aucun, entete_trop_long, entete_trop_lent, muette };

// The socket as the library reads it, with the head bounded: its first byte
// within DUREE_MAX_ATTENTE, then at most TAILLE_MAX_ENTETE bytes before the
// blank line, all within DUREE_MAX_ENTETE of the first.
class FluxBorne final : public httplib::Stream {
 public:
  explicit FluxBorne(int prise) : prise_(prise), limite_entete_(Horloge::now() + DUREE_MAX_ATTENTE) {}

  bool is_readable() const override { return attendre(prise_, POLLIN, delai_lecture()); }
  bool is_writable() const override { return attendre(prise_, POLLOUT, DELAI_ECRITURE); }

  ssize_t read(char* ptr, std::size_t taille) override {
    if (refus_ != Refus::aucun) return -1;
    if (!entete_lu_) {
      if (livres_ >= TAILLE_MAX_ENTETE) {
        refus_ = Refus::entete_trop_long;
        return -1;
      }
      if (Horloge::now() >= limite_entete_) {
        refus_ = trop_tard();
        return -1;
      }
      taille = std::min(taille, TAILLE_MAX_ENTETE - livres_);
    }
    if (debut_ == fin_) {
      if (!is_readable()) {
        if (!entete_lu_) refus_ = trop_tard();
        return -1;
      }
      const ssize_t n = recv(prise_, tampon_, sizeof tampon_, 0);
      if (n <= 0) return n;
      // The head's own time runs from its first byte.
      if (livres_ == 0 && debut_ == 0 && fin_ == 0) limite_entete_ = Horloge::now() + DUREE_MAX_ENTETE;
      debut_ = 0;
      fin_ = static_cast<std::size_t>(n);
    }
    const std::size_t n = std::min(taille, fin_ - debut_);
    std::memcpy(ptr, tampon_ + debut_, n);
    debut_ += n;
    if (!entete_lu_) suivre_entete(ptr, n);
    return static_cast<ssize_t>(n);
  }

  ssize_t write(const char* ptr, std::size_t taille) override {
    // The library's own answer to a refused head is replaced by ours.
    if (refus_ != Refus::aucun || !is_writable()) return -1;
    return send(prise_, ptr, taille, MSG_NOSIGNAL);
  }

  void get_remote_ip_and_port(std::string& ip, int& port) const override { adresse(getpeername, ip, port); }
  void get_local_ip_and_port(std::string& ip, int& port) const override { adresse(getsockname, ip, port); }
  socket_t socket() const override { return prise_; }

  Refus refus() const { return refus_; }

 private:
  std::chrono::milliseconds delai_lecture() const {
    if (entete_lu_) return DELAI_LECTURE;
    return std::chrono::duration_cast<std::chrono::milliseconds>(limite_entete_ - Horloge::now());
  }

  // Nothing received at all: an idle connection, not a slow head.
  Refus trop_tard() const { return livres_ == 0 && fin_ == 0 ? Refus::muette : Refus::entete_trop_lent; }

  // The head ends at the first empty line.
  void suivre_entete(const char* octets, std::size_t n) {
    for (std::size_t i = 0; i < n && !entete_lu_; ++i) {
      fin_de_ligne_ = octets[i] == "\r\n\r\n"[fin_de_ligne_] ? fin_de_ligne_ + 1 : (octets[i] == '\r' ? 1 : 0);
      entete_lu_ = fin_de_ligne_ == 4;
    }
    livres_ += n;
  }

  void adresse(int (*lire)(int, sockaddr*, socklen_t*), std::string& ip, int& port) const {
    sockaddr_storage a{};
    socklen_t taille = sizeof a;
    char texte[INET6_ADDRSTRLEN] = "";
    port = 0;
    if (lire(prise_, reinterpret_cast<sockaddr*>(&a), &taille) == 0) {
      if (a.ss_family == AF_INET) {
        const auto& v4 = reinterpret_cast<const sockaddr_in&>(a);
        inet_ntop(AF_INET, &v4.sin_addr, texte, sizeof texte);
        port = ntohs(v4.sin_port);
      } else if (a.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(a);
        inet_ntop(AF_INET6, &v6.sin6_addr, texte, sizeof texte);
        port = ntohs(v6.sin6_port);
      }
    }
    ip = texte;
  }

  int prise_;
  Horloge::time_point limite_entete_;
  char tampon_[4096];
  std::size_t debut_ = 0;
  std::size_t fin_ = 0;
  std::size_t livres_ = 0;
  int fin_de_ligne_ = 0;
  bool entete_lu_ = false;
  Refus refus_ = Refus::aucun;
};

void repondre_brut(int prise, int statut, const char* raison, const std::string& message) {
  const std::string corps = Json{{"erreur", message}}.dump();
  const std::string reponse = "HTTP/1.1 " + std::to_string(statut) + " " + raison +
                              "\r\nContent-Type: application/json\r\nContent-Length: " +
                              std::to_string(corps.size()) + "\r\nConnection: close\r\n\r\n" + corps;
  for (std::size_t envoye = 0; envoye < reponse.size() && attendre(prise, POLLOUT, DELAI_ECRITURE);) {
    const ssize_t n = send(prise, reponse.data() + envoye, reponse.size() - envoye, MSG_NOSIGNAL);
    if (n <= 0) return;
    envoye += static_cast<std::size_t>(n);
  }
}

// Ends the answer, then drops what the client still sends for a short while.
void fermer(int prise) {
  shutdown(prise, SHUT_WR);
  const auto limite = Horloge::now() + DUREE_VIDANGE;
  char poubelle[16384];
  for (std::size_t lus = 0; lus < TAILLE_MAX_VIDANGE;) {
    const auto reste = std::chrono::duration_cast<std::chrono::milliseconds>(limite - Horloge::now());
    if (reste.count() <= 0 || !attendre(prise, POLLIN, reste)) break;
    const ssize_t n = recv(prise, poubelle, sizeof poubelle, 0);
    if (n <= 0) break;
    lus += static_cast<std::size_t>(n);
  }
  close(prise);
}

// A long capture delay or a model analysis must never hold up the health route:
// every connection gets its own thread instead of a slot in a fixed pool, up
// to CONNEXIONS_MAX; beyond, new connections wait in the listening queue.
class FilParConnexion final : public httplib::TaskQueue {
 public:
  explicit FilParConnexion(LanceurDeFil lanceur) : lanceur_(std::move(lanceur)) {}

  void enqueue(std::function<void()> tache) override {
    {
      std::unique_lock verrou(mutex_);
      fin_.wait(verrou, [this] { return actives_ < CONNEXIONS_MAX; });
      ++actives_;
    }
    try {
      lanceur_([this, tache] {
        tache();
        terminer();
      });
    } catch (const std::exception&) {
      sans_fil = true;
      tache();
      sans_fil = false;
      terminer();
    }
  }

  void shutdown() override {
    std::unique_lock verrou(mutex_);
    fin_.wait(verrou, [this] { return actives_ == 0; });
  }

 private:
  void terminer() {
    std::lock_guard verrou(mutex_);
    --actives_;
    fin_.notify_all();
  }

  LanceurDeFil lanceur_;
  std::mutex mutex_;
  std::condition_variable fin_;
  std::size_t actives_ = 0;
};

}  // namespace

void fil_detache(std::function<void()> tache) { std::thread(std::move(tache)).detach(); }

ServeurBorne::ServeurBorne(LanceurDeFil lanceur) {
  new_task_queue = [lanceur = std::move(lanceur)] { return new FilParConnexion(lanceur); };
}

bool ServeurBorne::process_and_close_socket(socket_t prise) {
  if (sans_fil) {
    repondre_brut(prise, 503, "Service Unavailable", "Moteur surchargé: réessayez.");
  } else {
    FluxBorne flux(prise);
    bool fermee = false;
    process_request(flux, true, fermee, {});
    if (flux.refus() == Refus::entete_trop_long)
      repondre_brut(prise, 431, "Request Header Fields Too Large",
                    "En-tête de requête trop long (" + std::to_string(TAILLE_MAX_ENTETE) + " octets au plus).");
    else if (flux.refus() == Refus::entete_trop_lent)
      repondre_brut(prise, 408, "Request Timeout", "En-tête de requête incomplet dans le délai.");
  }
  fermer(prise);
  return true;
}

}  // namespace quillax
