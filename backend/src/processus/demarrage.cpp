/*
 * Takes the engine from process start to exit status. Streams and process-wide settings are put in
 * place first, then come the command line, the data folder, the routes and the serving loop. The
 * status is 2 for unreadable configuration, 1 when preparation, listening or serving fails, and 0
 * after a normal end.
 */
#include "processus/demarrage.hpp"

#include <CLI/CLI.hpp>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

#include "bibliotheque/db.hpp"
#include "bibliotheque/reconnaissance_auto.hpp"
#include "bibliotheque/stockage.hpp"
#include "config/adresse.hpp"
#include "config/donnees.hpp"
#include "config/jeton.hpp"
#include "defilement/session.hpp"
#include "memoire.hpp"
#include "plateformes/systeme.hpp"
#include "processus/droits.hpp"
#include "processus/flux_de_secours.hpp"
#include "processus/surveillance.hpp"
#include "routes/table.hpp"
#include "services/pixels_partages.hpp"
#include "version_moteur.hpp"

namespace quillax {

namespace {

struct LigneDeCommande {
  std::string hote;
  int port = 0;
  long parent_pid = 0;
};

}  // namespace

int demarrer(int argc, char** argv) {
  // Has to precede anything that opens a file or socket, which could otherwise take a missing
  // stream's descriptor and receive the log lines.
  _flux_de_secours();
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  // Image buffers of several megabytes come and go with every request.
  rendre_grands_blocs();
  // One thread per recognition: Tesseract's team of threads would spin on
  // the cores that captures and listings need. Read when Tesseract loads.
  setenv("OMP_THREAD_LIMIT", "1", 0);
  // A client that hangs up mid-reply must not end the engine.
  signal(SIGPIPE, SIG_IGN);

  LigneDeCommande options;
  CLI::App commande("Backend local Quillax", "quillax-backend");
  try {
    // Read before the options are declared, so that the configured values appear as defaults in
    // the help and the command line overrides them.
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
  // This macro returns from demarrer on --help or a bad argument, before the data folder is
  // prepared.
  CLI11_PARSE(commande, argc, argv);

  // Zero, the default, means no parent to watch.
  if (options.parent_pid != 0) surveiller_parent(options.parent_pid);

  try {
    db::init_db();
    for (const db::Fiche& perimee : db::purger_ephemeres()) _supprimer_fichiers(perimee);
    _retirer_provisoires();
    pixels_partages::retirer_restes(pixels_partages::prefixe(config::dossier_donnees()));
    defilement::purger();
    config::jeton_local();
    // Placed after the database and token steps because it skips paths that do not exist yet.
    resserrer_droits();
    reconnaissance_auto::demarrer();
  } catch (const std::exception& e) {
    std::cerr << "Démarrage impossible: " << e.what() << std::endl;
    return 1;
  }

  Service service;
  app::installer(service, capture::noyau_du_systeme());
  if (service.lier(options.hote, options.port) < 0) {
    std::cerr << "Impossible d'écouter sur " << options.hote << ":" << options.port
              << " (port occupé ou adresse invalide)." << std::endl;
    return 1;
  }
  // Printed only once the port is bound, so a process reading this line can connect.
  std::cout << "Quillax " << config::VERSION << " à l'écoute sur http://" << options.hote << ":" << options.port
            << std::endl;
  std::cout << "Données: " << config::dossier_donnees().string() << std::endl;
  return service.servir() ? 0 : 1;
}

}  // namespace quillax
