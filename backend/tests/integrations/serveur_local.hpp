#pragma once

#include <httplib.h>

#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillax::test {

// One request as the server received it.
struct Recue {
  std::string methode;
  std::string chemin;
  httplib::Headers en_tetes;
  std::string corps;
  httplib::MultipartFormDataMap fichiers;

  // The header's value, empty when absent; names compare without case.
  std::string en_tete(const std::string& nom) const {
    const auto it = en_tetes.find(nom);
    return it == en_tetes.end() ? "" : it->second;
  }
};

using Replique = std::function<void(const httplib::Request&, httplib::Response&)>;

// A small HTTP server of the test on a free loopback port: it records every
// POST and answers it with the given reply. Requests can be held back (to
// make a client wait out its time limit) until relacher() or the end.
class ServeurLocal {
 public:
  explicit ServeurLocal(Replique replique, std::unique_ptr<httplib::Server> serveur = nullptr);
  ~ServeurLocal();
  ServeurLocal(const ServeurLocal&) = delete;
  ServeurLocal& operator=(const ServeurLocal&) = delete;

  std::string url() const;  // "http://127.0.0.1:{port}", or https for a TLS server
  std::vector<Recue> recues() const;
  void retenir();
  void relacher();

 private:
  std::unique_ptr<httplib::Server> serveur_;
  Replique replique_;
  int port_ = 0;
  bool tls_ = false;
  mutable std::mutex mutex_;
  std::condition_variable relache_;
  bool retenu_ = false;
  std::vector<Recue> recues_;
  std::atomic<bool> fini_ = false;
  std::thread fil_;
};

// A TLS server whose certificate, for 127.0.0.1, is signed by nobody the
// system trusts; its key and certificate are written into the folder.
std::unique_ptr<httplib::Server> serveur_tls_autosigne(const std::filesystem::path& dossier);

// Accepts connections on a free loopback port and closes them at once, without a word.
class PriseMuette {
 public:
  PriseMuette();
  ~PriseMuette();
  PriseMuette(const PriseMuette&) = delete;
  PriseMuette& operator=(const PriseMuette&) = delete;
  std::string url() const;

 private:
  int prise_ = -1;
  int port_ = 0;
  std::thread fil_;
};

}  // namespace quillax::test
