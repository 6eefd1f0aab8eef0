// A stand-in for the engine, for the supervisor's tests. It listens on QUILLAX_PORT,
// answers the health route as the engine does and records each launch in
// $QUILLAX_DONNEES/lancements.txt ("pid tmpdir folder argument..."). Its behaviour comes from
// its environment:
//   FAUX_LIGNES_SORTIE, FAUX_LIGNES_ERREURS  lines written at start on each stream
//   FAUX_SORTIES=k, FAUX_CODE=c               the first k launches exit with c right after
//                                            their first health answer
//   FAUX_MUET=c                               never listens; exits with c at once, or stays
//                                            silent for ever when c is empty
//   FAUX_REGLAGE_THEME, FAUX_AUTORISATION     answers of /api/reglages and /api/autorisations
//   FAUX_JETON_REFUSE                         every route but the health one answers 401, as an
//                                            engine of another data folder does
// GET /sortir/<code> answers, then exits with that code.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

#include "version_moteur.hpp"

namespace {

std::string env(const char* nom, const std::string& defaut = "") {
  const char* valeur = std::getenv(nom);
  return valeur ? valeur : defaut;
}

int lancementsPrecedents(const std::string& fichier) {
  std::ifstream flux(fichier);
  int n = 0;
  for (std::string ligne; std::getline(flux, ligne);) ++n;
  return n;
}

void repondre(int client, int statut, const std::string& corps) {
  const std::string texte = "HTTP/1.1 " + std::to_string(statut) + (statut == 200 ? " OK" : " Not Found") +
                            "\r\nContent-Type: application/json\r\nContent-Length: " + std::to_string(corps.size()) +
                            "\r\nConnection: close\r\n\r\n" + corps;
  [[maybe_unused]] auto ecrit = write(client, texte.data(), texte.size());
}

void ecrireLignes(FILE* flux, const char* label, int nombre) {
  for (int i = 0; i < nombre; ++i) {
    std::fprintf(flux, "%s %d\n", label, i);
    if (i % 10 == 9) std::fprintf(flux, "   \n");
  }
  std::fflush(flux);
}

}  // namespace

int main(int argc, char** argv) {
  signal(SIGPIPE, SIG_IGN);
  const std::string journal = env("QUILLAX_DONNEES") + "/lancements.txt";
  const int rang = lancementsPrecedents(journal);
  {
    std::ofstream flux(journal, std::ios::app);
    char dossier[4096] = "?";
    flux << getpid() << " " << env("TMPDIR", "-") << " " << (getcwd(dossier, sizeof dossier) ? dossier : "?");
    for (int i = 1; i < argc; ++i) flux << " " << argv[i];
    flux << "\n";
  }
  ecrireLignes(stdout, "sortie", std::atoi(env("FAUX_LIGNES_SORTIE", "0").c_str()));
  ecrireLignes(stderr, "erreurs", std::atoi(env("FAUX_LIGNES_ERREURS", "0").c_str()));

  if (const char* muet = std::getenv("FAUX_MUET")) {
    if (*muet) return std::atoi(muet);
    for (;;) pause();
  }
  const bool sortirApresSante = rang < std::atoi(env("FAUX_SORTIES", "0").c_str());
  const int code = std::atoi(env("FAUX_CODE", "1").c_str());
  const bool jetonRefuse = std::getenv("FAUX_JETON_REFUSE") != nullptr;

  const int serveur = socket(AF_INET, SOCK_STREAM, 0);
  const int oui = 1;
  setsockopt(serveur, SOL_SOCKET, SO_REUSEADDR, &oui, sizeof oui);
  sockaddr_in adresse{};
  adresse.sin_family = AF_INET;
  adresse.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  adresse.sin_port = htons(static_cast<uint16_t>(std::atoi(env("QUILLAX_PORT").c_str())));
  if (bind(serveur, reinterpret_cast<sockaddr*>(&adresse), sizeof adresse) != 0 || listen(serveur, 16) != 0) {
    std::perror("faux-moteur: écoute impossible");
    return 2;
  }
  for (;;) {
    const int client = accept(serveur, nullptr, nullptr);
    if (client < 0) continue;
    char tampon[4096] = {};
    const ssize_t lus = read(client, tampon, sizeof tampon - 1);
    const std::string requete(tampon, lus > 0 ? static_cast<size_t>(lus) : 0);
    const std::string ligne = requete.substr(0, requete.find('\r'));
    if (ligne.rfind("GET /api/sante ", 0) == 0) {
      repondre(client, 200,
               R"({"ok":true,"nom":"Quillax","version":")" + std::string(quillax::config::VERSION) +
                   R"(","plateforme":"linux"})");
      close(client);
      if (sortirApresSante) return code;
    } else if (jetonRefuse) {
      repondre(client, 401, R"({"erreur":"Jeton local manquant ou invalide."})");
      close(client);
    } else if (ligne.rfind("GET /sortir/", 0) == 0) {
      repondre(client, 200, "{}");
      close(client);
      return std::atoi(ligne.c_str() + 12);
    } else if (ligne.rfind("GET /api/reglages ", 0) == 0) {
      repondre(client, 200, "{\"theme\":\"" + env("FAUX_REGLAGE_THEME", "systeme") + "\"}");
      close(client);
    } else if (ligne.rfind("GET /api/autorisations ", 0) == 0) {
      repondre(client, 200, "{\"ecran\":" + env("FAUX_AUTORISATION", "true") + "}");
      close(client);
    } else {
      repondre(client, 404, R"({"erreur":"Route introuvable."})");
      close(client);
    }
  }
}
