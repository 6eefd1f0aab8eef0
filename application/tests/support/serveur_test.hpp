#pragma once

#include <httplib.h>

#include <QString>
#include <condition_variable>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace quillax::test {

// What the server received, for the test to look at.
struct RequeteRecue {
  std::string methode;
  std::string chemin;
  std::string cible;  // path and query as sent
  httplib::Headers entetes;
  std::string corps;
  httplib::MultipartFormDataMap fichiers;
  int portClient = 0;
};

using Traitement = std::function<void(const httplib::Request&, httplib::Response&)>;

// A small HTTP server on a free loopback port, in a thread of its own, that answers each
// method and path as the test says (404 with an empty body otherwise) and records every
// request.
class ServeurTest {
 public:
  ServeurTest();
  ~ServeurTest();
  ServeurTest(const ServeurTest&) = delete;
  ServeurTest& operator=(const ServeurTest&) = delete;

  int port() const { return port_; }
  QString adresse() const;

  void definir(const std::string& methode, const std::string& chemin, Traitement traitement);
  void repondre(const std::string& methode, const std::string& chemin, int statut, std::string corps,
                std::string type = "application/json");
  // Holds the answer to this route until the server stops.
  void retenir(const std::string& methode, const std::string& chemin);

  std::vector<RequeteRecue> requetes() const;
  void arreter();

 private:
  void traiter(const httplib::Request& requete, httplib::Response& reponse);

  httplib::Server serveur_;
  int port_ = 0;
  std::thread fil_;
  mutable std::mutex verrou_;
  std::condition_variable fin_;
  bool arrete_ = false;
  std::map<std::pair<std::string, std::string>, Traitement> routes_;
  std::vector<RequeteRecue> recues_;
};

}  // namespace quillax::test
