#include "http/service.hpp"

#include <cxxabi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <regex>

#include "base/erreurs.hpp"
#include "base/nombres.hpp"
#include "http/corps.hpp"

namespace quillax {

namespace {

std::string nom_du_type(const std::exception& e) {
  int etat = 0;
  std::unique_ptr<char, void (*)(void*)> lisible(abi::__cxa_demangle(typeid(e).name(), nullptr, nullptr, &etat),
                                                 std::free);
  std::string nom = etat == 0 && lisible ? lisible.get() : typeid(e).name();
  if (const auto fin = nom.rfind("::"); fin != std::string::npos) nom.erase(0, fin + 2);
  return nom;
}

// A detail on one log line: the supervisor keeps the log line by line, and a message that
// ends in a line break (the image library's do) would leave its closing bracket alone.
std::string sur_une_ligne(std::string_view texte) {
  std::string ligne;
  bool coupure = false;
  for (const char c : texte) {
    if (c == '\n' || c == '\r') {
      coupure = true;
      continue;
    }
    if (coupure && !ligne.empty()) ligne += " / ";
    coupure = false;
    ligne += c;
  }
  return ligne;
}

std::string message_du_statut(int statut, const httplib::Request& requete) {
  switch (statut) {
    case 404: return "Route introuvable: " + requete.method + " " + requete.path;
    case 405: return "Méthode non permise: " + requete.method + " " + requete.path;
    case 413: return "Requête trop volumineuse (268435456 octets au plus).";
    case 400: return "Requête invalide.";
    default: return "Erreur HTTP " + std::to_string(statut) + ".";
  }
}

std::string motif(const std::string& chemin) {
  static const std::regex parametre(R"(<int:[a-z_]+>)");
  return std::regex_replace(chemin, parametre, R"((\d+))");
}

// Reads the whole body through the content reader, whatever its type, within
// the size limit; the library itself refuses a declared length over the limit.
// A multipart form is read into its parts instead.
Requete lire_requete(const httplib::Request& http, const httplib::ContentReader& lecteur,
                     const httplib::Response& reponse) {
  Requete requete{http, {}, {}};
  // A request without a length and not chunked has no body at all.
  if (!http.has_header("Content-Length") &&
      http.get_header_value("Transfer-Encoding").find("chunked") == std::string::npos)
    return requete;
  std::size_t total = 0;
  bool trop_grand = false;
  const auto compter = [&](std::size_t taille) {
    total += taille;
    trop_grand = trop_grand || total > TAILLE_MAX_CORPS;
    return !trop_grand;
  };
  bool lu = false;
  if (http.is_multipart_form_data()) {
    lu = lecteur(
        [&](const httplib::MultipartFormData& entete) {
          requete.parties.push_back(entete);
          return true;
        },
        [&](const char* donnees, std::size_t taille) {
          if (!compter(taille)) return false;
          requete.parties.back().content.append(donnees, taille);
          return true;
        });
  } else {
    lu = lecteur([&](const char* donnees, std::size_t taille) {
      if (!compter(taille)) return false;
      requete.brut.append(donnees, taille);
      return true;
    });
  }
  if (trop_grand || reponse.status == 413) throw ErreurHttp(413, "Requête trop volumineuse (268435456 octets au plus).");
  if (!lu) throw ErreurHttp(400, "Corps de requête illisible.");
  return requete;
}

}  // namespace

Json Requete::corps() const { return lire_corps(brut); }

const httplib::MultipartFormData* Requete::partie(std::string_view nom) const {
  for (const auto& p : parties)
    if (p.name == nom) return &p;
  return nullptr;
}

std::int64_t Requete::parametre(std::size_t indice) const {
  const auto valeur = entier_tolere(Json(http.matches[indice + 1].str()));
  // Digits too long for 64 bits name nothing that can exist.
  if (!valeur) throw ErreurHttp(404, "Identifiant introuvable: " + http.matches[indice + 1].str());
  return *valeur;
}

void repondre_json(httplib::Response& reponse, const Json& corps, int statut) {
  reponse.status = statut;
  // Texts taken from the request (a path, a file name) may not be UTF-8: a
  // strict dump would throw while an error is being answered and end the engine.
  reponse.set_content(corps.dump(-1, ' ', false, Json::error_handler_t::replace), "application/json");
}

void erreur_generique(std::exception_ptr echec, httplib::Response& reponse) {
  try {
    std::rethrow_exception(echec);
  } catch (const ErreurHttp& e) {
    repondre_json(reponse, Json{{"erreur", e.what()}}, e.statut());
  } catch (const std::exception& e) {
    if (const auto* explication = dynamic_cast<const Explication*>(&e)) {
      // The user reads the sentence; the log keeps what the system said.
      std::fprintf(stderr, "Échec: %s (%s)\n", sur_une_ligne(explication->phrase()).c_str(),
                   sur_une_ligne(explication->detail()).c_str());
      repondre_json(reponse, Json{{"erreur", explication->phrase()}}, explication->statut());
    } else {
      const std::string description = nom_du_type(e) + ": " + e.what();
      std::fprintf(stderr, "Erreur interne\n%s\n", sur_une_ligne(description).c_str());
      repondre_json(reponse, Json{{"erreur", description}}, 500);
    }
    std::fflush(stderr);
  } catch (...) {
    std::fprintf(stderr, "Erreur interne\nexception inconnue\n");
    std::fflush(stderr);
    repondre_json(reponse, Json{{"erreur", "Erreur inconnue"}}, 500);
  }
  // The rest of a refused body is still on the wire: do not reuse the connection.
  reponse.set_header("Connection", "close");
}

Service::Service(LanceurDeFil lanceur) : serveur_(std::move(lanceur)) {
  serveur_.set_payload_max_length(TAILLE_MAX_CORPS);
  // The library's default also sets SO_REUSEPORT, which lets a second engine
  // share a port already taken instead of failing to start.
  serveur_.set_socket_options([](int prise) {
    int oui = 1;
    setsockopt(prise, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  });
  serveur_.set_exception_handler(
      [](const httplib::Request&, httplib::Response& reponse, std::exception_ptr echec) {
        erreur_generique(echec, reponse);
      });
  serveur_.set_error_handler(httplib::Server::HandlerWithResponse(
      [](const httplib::Request& requete, httplib::Response& reponse) {
        if (!reponse.body.empty()) return httplib::Server::HandlerResponse::Unhandled;
        repondre_json(reponse, Json{{"erreur", message_du_statut(reponse.status, requete)}}, reponse.status);
        return httplib::Server::HandlerResponse::Handled;
      }));
  // The guard first, then the route: a refused request never has its body read.
  serveur_.set_pre_routing_handler([this](const httplib::Request& q, httplib::Response& r) {
    if (garde_ && garde_(q, r)) return httplib::Server::HandlerResponse::Handled;
    if (route_connue(q)) return httplib::Server::HandlerResponse::Unhandled;
    repondre_json(r, Json{{"erreur", message_du_statut(404, q)}}, 404);
    return httplib::Server::HandlerResponse::Handled;
  });
  serveur_.set_logger([](const httplib::Request& requete, const httplib::Response& reponse) {
    std::printf("%s \"%s %s\" %d\n", requete.remote_addr.c_str(), requete.method.c_str(), requete.path.c_str(),
                reponse.status);
    std::fflush(stdout);
  });
}

void Service::garde(Garde garde) { garde_ = std::move(garde); }

bool Service::route_connue(const httplib::Request& requete) const {
  // The library answers HEAD through the GET routes.
  const std::string& methode = requete.method == "HEAD" ? std::string("GET") : requete.method;
  return std::any_of(routes_.begin(), routes_.end(), [&](const auto& route) {
    return route.first == methode && std::regex_match(requete.path, route.second);
  });
}

void Service::get(const std::string& chemin, Route route) {
  routes_.emplace_back("GET", std::regex(motif(chemin)));
  serveur_.Get(motif(chemin), [route = std::move(route)](const httplib::Request& q, httplib::Response& r) {
    route(Requete{q, {}, {}}, r);
  });
}

namespace {
template <typename Enregistrer>
void avec_corps(Enregistrer enregistrer, Route route) {
  enregistrer([route = std::move(route)](const httplib::Request& q, httplib::Response& r,
                                         const httplib::ContentReader& lecteur) {
    route(lire_requete(q, lecteur, r), r);
  });
}
}  // namespace

void Service::post(const std::string& chemin, Route route) {
  routes_.emplace_back("POST", std::regex(motif(chemin)));
  avec_corps([&](auto h) { serveur_.Post(motif(chemin), std::move(h)); }, std::move(route));
}

void Service::put(const std::string& chemin, Route route) {
  routes_.emplace_back("PUT", std::regex(motif(chemin)));
  avec_corps([&](auto h) { serveur_.Put(motif(chemin), std::move(h)); }, std::move(route));
}

void Service::del(const std::string& chemin, Route route) {
  routes_.emplace_back("DELETE", std::regex(motif(chemin)));
  avec_corps([&](auto h) { serveur_.Delete(motif(chemin), std::move(h)); }, std::move(route));
}

int Service::lier(const std::string& hote, int port) {
  if (port == 0) return serveur_.bind_to_any_port(hote);
  return serveur_.bind_to_port(hote, port) ? port : -1;
}

bool Service::servir() { return serveur_.listen_after_bind(); }

void Service::arreter() { serveur_.stop(); }

}  // namespace quillax
