/*
 * Runs an HTTP server whose catch-all handlers lead to one function, which records the request and
 * then looks up the answer the test has set for its method and path. The test's thread and the
 * server's threads share the routes, the recorded requests and the stop flag under one mutex.
 */
#include "support/serveur_test.hpp"

namespace quillax::test {

ServeurTest::ServeurTest() {
  auto tout = [this](const httplib::Request& requete, httplib::Response& reponse) { traiter(requete, reponse); };
  serveur_.Get(".*", tout);
  serveur_.Post(".*", tout);
  serveur_.Put(".*", tout);
  serveur_.Delete(".*", tout);
  // Bound before the thread starts, so port_ is already known when the constructor returns.
  port_ = serveur_.bind_to_any_port("127.0.0.1");
  fil_ = std::thread([this] { serveur_.listen_after_bind(); });
  // A stop that came before the accept loop began would be lost.
  while (!serveur_.is_running()) std::this_thread::yield();
}

ServeurTest::~ServeurTest() { arreter(); }

QString ServeurTest::adresse() const { return QStringLiteral("http://127.0.0.1:%1").arg(port_); }

void ServeurTest::definir(const std::string& methode, const std::string& chemin, Traitement traitement) {
  std::lock_guard garde(verrou_);
  // A second definition for the same method and path replaces the first.
  routes_[{methode, chemin}] = std::move(traitement);
}

void ServeurTest::repondre(const std::string& methode, const std::string& chemin, int statut, std::string corps,
                           std::string type) {
  definir(methode, chemin, [statut, corps, type](const httplib::Request&, httplib::Response& reponse) {
    reponse.status = statut;
    reponse.set_content(corps, type.c_str());
  });
}

void ServeurTest::retenir(const std::string& methode, const std::string& chemin) {
  definir(methode, chemin, [this](const httplib::Request&, httplib::Response& reponse) {
    std::unique_lock garde(verrou_);
    // Waiting releases verrou_, so other requests are still recorded and answered meanwhile.
    fin_.wait(garde, [this] { return arrete_; });
    reponse.set_content("{\"nom\":\"Quillax\"}", "application/json");
  });
}

void ServeurTest::traiter(const httplib::Request& requete, httplib::Response& reponse) {
  // Copied under the lock but called outside it: the handler made by retenir() locks verrou_
  // itself and would deadlock otherwise.
  Traitement traitement;
  {
    std::lock_guard garde(verrou_);
    recues_.push_back(
        {requete.method, requete.path, requete.target, requete.headers, requete.body, requete.files, requete.remote_port});
    auto route = routes_.find({requete.method, requete.path});
    if (route != routes_.end()) traitement = route->second;
  }
  if (traitement)
    traitement(requete, reponse);
  else
    reponse.status = 404;
}

std::vector<RequeteRecue> ServeurTest::requetes() const {
  std::lock_guard garde(verrou_);
  return recues_;
}

void ServeurTest::arreter() {
  {
    std::lock_guard garde(verrou_);
    // Makes a repeated call harmless, as when the destructor follows an explicit stop.
    if (arrete_) return;
    arrete_ = true;
  }
  // Held handlers have to wake first, or the join below would wait for them for ever.
  fin_.notify_all();
  serveur_.stop();
  if (fil_.joinable()) fil_.join();
}

}  // namespace quillax::test
