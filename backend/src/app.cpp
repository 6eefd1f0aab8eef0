/*
 * Runs the local HTTP engine from process start to exit. principal settles the address and port,
 * prepares the stored data, then has installer put the token guard and the routes on a Service
 * before binding and serving. Each request passes through verifier_jeton, which lets the health
 * route through without a token. Failures before serving end the process with a message and a
 * non-zero status.
 */
#include "app.hpp"

#include <CLI/CLI.hpp>
#include <signal.h>

#include <cstdio>
#include <iostream>

#include "config.hpp"
#include "db.hpp"
#include "droits.hpp"
#include "flux_de_secours.hpp"
#include "memoire.hpp"
#include "nombres.hpp"
#include "routes/bibliotheque.hpp"
#include "routes/capture.hpp"
#include "routes/edition.hpp"
#include "routes/integrations.hpp"
#include "securite.hpp"
#include "stockage.hpp"
#include "surveillance.hpp"

namespace quillax::app {

namespace {

constexpr const char* ROUTE_SANTE = "/api/sante";
constexpr const char* EN_TETE_JETON = "X-Quillax-Jeton";

struct LigneDeCommande {
  std::string hote;
  int port = 0;
  long parent_pid = 0;
};

}  // namespace

// Returns true when it has already answered with a 401, and false to let the request go on to its
// route. The exemption compares the whole path, so "/api/sante/" would still need the token.
bool verifier_jeton(const httplib::Request& requete, httplib::Response& reponse) {
  if (requete.path == ROUTE_SANTE) return false;
  const std::string donne = requete.get_header_value(EN_TETE_JETON);
  const std::string attendu = config::jeton_local();
  // An emptied token file must not open the engine to requests without a token.
  if (attendu.empty() || !egal_temps_constant(donne, attendu)) {
    repondre_json(reponse, Json{{"erreur", "Jeton local manquant ou invalide."}}, 401);
    return true;
  }
  return false;
}

std::int64_t _entier(const Json& valeur, std::int64_t defaut) { return entier_tolere(valeur).value_or(defaut); }

Json sante() {
  return Json{{"ok", true}, {"nom", "Quillax"}, {"version", config::VERSION}, {"plateforme", config::plateforme()}};
}

void installer(Service& service) {
  service.garde(verifier_jeton);
  service.get(ROUTE_SANTE, [](const Requete&, httplib::Response& r) { repondre_json(r, sante()); });
  routes::installer_capture(service);
  routes::installer_bibliotheque(service);
  routes::installer_edition(service);
  routes::installer_integrations(service);
}

int principal(int argc, char** argv) {
  _flux_de_secours();
  // Into a pipe or a file, stdout would otherwise be fully buffered and hold lines back from
  // whoever reads them.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Image buffers of several megabytes come and go with every request.
  rendre_grands_blocs();
  // A client that hangs up mid-reply must not end the engine.
  signal(SIGPIPE, SIG_IGN);

  LigneDeCommande options;
  CLI::App commande("Backend local Quillax", "quillax-backend");
  try {
    // Read before the options are declared: these values become the defaults shown in the help,
    // and --hote or --port then overrides them.
    options.hote = config::HOTE();
    options.port = config::PORT();
  } catch (const std::exception& e) {
    std::cerr << e.what() << std::endl;
    return 2;
  }
  commande.add_option("--hote", options.hote, "Adresse d'écoute")->capture_default_str();
  commande.add_option("--port", options.port, "Port d'écoute")->capture_default_str();
  commande.add_option("--parent-pid", options.parent_pid, "PID de l'application: le backend s'arrête avec elle.")
      ->capture_default_str();
  // The macro returns from principal on a parse error or --help, so the data is not opened in
  // either case.
  CLI11_PARSE(commande, argc, argv);

  // 0, the default, means no parent to watch.
  if (options.parent_pid != 0) surveiller_parent(options.parent_pid);

  try {
    db::init_db();
    for (const db::Fiche& perimee : db::purger_ephemeres()) _supprimer_fichiers(perimee);
    _retirer_provisoires();
    // The result is dropped on purpose: a token failure that throws stops the start here, with
    // status 1, before any request is accepted.
    config::jeton_local();
    resserrer_droits();
  } catch (const std::exception& e) {
    std::cerr << "Démarrage impossible: " << e.what() << std::endl;
    return 1;
  }

  Service service;
  installer(service);
  // Binding comes before the listening message, so that line is printed only once the port is
  // held.
  if (service.lier(options.hote, options.port) < 0) {
    std::cerr << "Impossible d'écouter sur " << options.hote << ":" << options.port
              << " (port occupé ou adresse invalide)." << std::endl;
    return 1;
  }
  std::cout << "Quillax " << config::VERSION << " à l'écoute sur http://" << options.hote << ":" << options.port
            << std::endl;
  std::cout << "Données: " << config::dossier_donnees().string() << std::endl;
  return service.servir() ? 0 : 1;
}

}  // namespace quillax::app
