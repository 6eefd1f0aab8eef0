#pragma once

#include <httplib.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <regex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/json.hpp"
#include "http/connexion.hpp"

namespace quillax {

// What a route gets: the HTTP request, its raw body (or the parts of a
// multipart form), and its whole-number path parameters.
struct Requete {
  const httplib::Request& http;
  std::string brut;
  httplib::MultipartFormDataItems parties;

  // The body under the engine's conventions; throws for a non-object value.
  Json corps() const;
  // The file part of a multipart form with this field name, if any.
  const httplib::MultipartFormData* partie(std::string_view nom) const;
  std::int64_t parametre(std::size_t indice) const;
};

using Route = std::function<void(const Requete&, httplib::Response&)>;
// Runs before routing; true when it has answered the request itself.
using Garde = std::function<bool(const httplib::Request&, httplib::Response&)>;

void repondre_json(httplib::Response& reponse, const Json& corps, int statut = 200);

// Any failure that escapes a route, turned into a JSON error reply.
void erreur_generique(std::exception_ptr echec, httplib::Response& reponse);

// The HTTP frame shared by every route: one thread per connection, bodies read
// through content readers under one size limit, every refusal answered in JSON.
class Service {
 public:
  explicit Service(LanceurDeFil lanceur = fil_detache);

  void garde(Garde garde);
  // Paths may hold <int:nom>, a whole number written in decimal digits.
  void get(const std::string& chemin, Route route);
  void post(const std::string& chemin, Route route);
  void put(const std::string& chemin, Route route);
  void del(const std::string& chemin, Route route);

  // Call once all routes are in. Port 0 takes a free port.
  // Returns the bound port, or -1 when binding fails.
  int lier(const std::string& hote, int port);
  // Serves until arreter(); false when it could not listen.
  bool servir();
  void arreter();

 private:
  bool route_connue(const httplib::Request& requete) const;
  Garde garde_;
  ServeurBorne serveur_;
  std::vector<std::pair<std::string, std::regex>> routes_;
};

}  // namespace quillax
