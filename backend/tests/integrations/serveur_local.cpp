/*
 * Provides the network peers that tests point the engine at: a recording HTTP or HTTPS server, a
 * factory for a self-signed TLS server, and a socket that hangs up on each client. Both classes
 * take a loopback port in the constructor and serve it from their own thread, so the address can
 * be used as soon as the object exists. Their destructors first unblock that thread and then join
 * it. In the HTTP server one mutex guards both the recorded requests and the hold flag, which
 * handlers wait on.
 */
#include "integrations/serveur_local.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <stdexcept>

namespace quillax::test {

namespace fs = std::filesystem;

ServeurLocal::ServeurLocal(Replique replique, std::unique_ptr<httplib::Server> serveur)
    : serveur_(serveur ? std::move(serveur) : std::make_unique<httplib::Server>()),
      replique_(std::move(replique)),
      tls_(dynamic_cast<httplib::SSLServer*>(serveur_.get()) != nullptr) {
  serveur_->Post(".*", [this](const httplib::Request& q, httplib::Response& r) {
    {
      // The request is recorded before the wait, so a held request can already be seen through
      // recues(). Waiting releases the mutex, which lets relacher() take it, and the reply runs
      // outside the lock.
      std::unique_lock verrou(mutex_);
      recues_.push_back(Recue{q.method, q.path, q.headers, q.body, q.files});
      relache_.wait(verrou, [this] { return !retenu_; });
    }
    replique_(q, r);
  });
  port_ = serveur_->bind_to_any_port("127.0.0.1");
  // Thrown before the thread exists, so there is nothing to join.
  if (port_ <= 0) throw std::runtime_error("serveur de test: aucun port");
  // Bound before the thread starts: connections wait in the backlog meanwhile.
  fil_ = std::thread([this] {
    serveur_->listen_after_bind();
    // Also reached if listening fails at once; without this flag the destructor would then spin
    // forever waiting for is_running().
    fini_ = true;
  });
}

ServeurLocal::~ServeurLocal() {
  // Must come first: a handler still held would never finish, and the join below would hang.
  relacher();
  // stop() does nothing until the thread has begun to listen.
  while (!serveur_->is_running() && !fini_) std::this_thread::yield();
  serveur_->stop();
  fil_.join();
}

std::string ServeurLocal::url() const {
  return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_);
}

// Returns a copy made under the lock, so callers can inspect it while handlers go on recording.
std::vector<Recue> ServeurLocal::recues() const {
  std::lock_guard verrou(mutex_);
  return recues_;
}

void ServeurLocal::retenir() {
  std::lock_guard verrou(mutex_);
  retenu_ = true;
}

void ServeurLocal::relacher() {
  {
    std::lock_guard verrou(mutex_);
    retenu_ = false;
  }
  relache_.notify_all();
}

namespace {

template <typename T, void (*Liberer)(T*)>
struct Libere {
  void operator()(T* objet) const { Liberer(objet); }
};

void ecrire_pem(const fs::path& chemin, const std::function<int(FILE*)>& ecrire) {
  FILE* fichier = std::fopen(chemin.c_str(), "w");
  if (!fichier) throw std::runtime_error("écriture impossible: " + chemin.string());
  // The file is closed before the result is tested, so a failed write does not leak it.
  const int ecrit = ecrire(fichier);
  std::fclose(fichier);
  if (ecrit != 1) throw std::runtime_error("PEM non écrit: " + chemin.string());
}

}  // namespace

std::unique_ptr<httplib::Server> serveur_tls_autosigne(const fs::path& dossier) {
  const std::unique_ptr<EVP_PKEY, Libere<EVP_PKEY, EVP_PKEY_free>> cle(EVP_EC_gen("P-256"));
  const std::unique_ptr<X509, Libere<X509, X509_free>> certificat(X509_new());
  if (!cle || !certificat) throw std::runtime_error("certificat de test impossible");
  X509* c = certificat.get();
  // The field counts from zero, so 2 means X.509 version 3.
  X509_set_version(c, 2);
  ASN1_INTEGER_set(X509_get_serialNumber(c), 1);
  X509_gmtime_adj(X509_getm_notBefore(c), 0);
  // Valid for 3600 seconds, one hour from now.
  X509_gmtime_adj(X509_getm_notAfter(c), 3600);
  X509_set_pubkey(c, cle.get());
  X509_NAME* nom = X509_get_subject_name(c);
  X509_NAME_add_entry_by_txt(nom, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
  // The issuer is the certificate's own subject, which makes it self-signed. The signature comes
  // last because it covers the fields set above.
  X509_set_issuer_name(c, nom);
  if (X509_sign(c, cle.get(), EVP_sha256()) == 0) throw std::runtime_error("signature de test impossible");

  const fs::path chemin_certificat = dossier / "certificat.pem";
  const fs::path chemin_cle = dossier / "cle.pem";
  ecrire_pem(chemin_certificat, [&](FILE* f) { return PEM_write_X509(f, c); });
  ecrire_pem(chemin_cle,
             [&](FILE* f) { return PEM_write_PrivateKey(f, cle.get(), nullptr, nullptr, 0, nullptr, nullptr); });
  auto serveur = std::make_unique<httplib::SSLServer>(chemin_certificat.c_str(), chemin_cle.c_str());
  if (!serveur->is_valid()) throw std::runtime_error("serveur TLS de test invalide");
  return serveur;
}

PriseMuette::PriseMuette() : prise_(socket(AF_INET, SOCK_STREAM, 0)) {
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t taille = sizeof adresse;
  // The port in the address is zero, so the system picks a free one; getsockname then reads it
  // back.
  if (prise_ < 0 || bind(prise_, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 ||
      listen(prise_, 8) != 0 || getsockname(prise_, reinterpret_cast<sockaddr*>(&adresse), &taille) != 0)
    throw std::runtime_error("prise muette impossible");
  port_ = ntohs(adresse.sin_port);
  fil_ = std::thread([this] {
    for (int client; (client = accept(prise_, nullptr, nullptr)) >= 0;) close(client);
  });
}

PriseMuette::~PriseMuette() {
  // Wakes the thread blocked in accept, which then fails and ends the loop. The descriptor is
  // closed only after the join, so its number cannot be reused while the thread still holds it.
  shutdown(prise_, SHUT_RDWR);
  fil_.join();
  close(prise_);
}

std::string PriseMuette::url() const { return "http://127.0.0.1:" + std::to_string(port_); }

}  // namespace quillax::test
