#include "plateformes/x11/x11_connexion.hpp"

#include <mutex>
#include <string>
#include <unordered_map>

#include "capture/saisisseur.hpp"

namespace quillax::capture {

namespace {

struct Incidents {
  unsigned char erreur = 0;  // first X error code not yet reported
  bool coupee = false;       // the connection to the server is lost
};

// Xlib's handlers are process-wide while connections belong to request
// threads: each connection's incidents are kept apart, under a lock.
std::mutex verrou;
std::unordered_map<Display*, Incidents> incidents;

std::shared_mutex extensions;

int noter_erreur(Display* affichage, XErrorEvent* evenement) {
  std::lock_guard garde(verrou);
  if (const auto trouve = incidents.find(affichage); trouve != incidents.end() && trouve->second.erreur == 0)
    trouve->second.erreur = evenement->error_code;
  return 0;
}

void noter_coupure(Display* affichage) {
  std::lock_guard garde(verrou);
  if (const auto trouve = incidents.find(affichage); trouve != incidents.end()) trouve->second.coupee = true;
}

int coupure(Display* affichage) {
  noter_coupure(affichage);
  return 0;
}

// Returning from here, instead of exiting, leaves the connection marked dead:
// Xlib then fails every later request on it.
void survivre_a_la_coupure(Display* affichage, void*) { noter_coupure(affichage); }

void preparer_xlib() {
  static std::once_flag fait;
  std::call_once(fait, [] {
    XInitThreads();
    XSetErrorHandler(noter_erreur);
    XSetIOErrorHandler(coupure);
  });
}

Incidents relever(Display* affichage) {
  std::lock_guard garde(verrou);
  Incidents& releve = incidents.at(affichage);
  const Incidents copie = releve;
  releve.erreur = 0;
  return copie;
}

}  // namespace

std::shared_lock<std::shared_mutex> verrou_extensions() { return std::shared_lock(extensions); }

ConnexionX11::ConnexionX11() {
  preparer_xlib();
  affichage_ = XOpenDisplay(nullptr);
  if (!affichage_) throw ErreurSaisisseur("Serveur X injoignable.");
  XSetIOErrorExitHandler(affichage_, survivre_a_la_coupure, nullptr);
  std::lock_guard garde(verrou);
  incidents[affichage_] = Incidents{};
}

ConnexionX11::~ConnexionX11() {
  {
    // Forgotten first: once closed, its address may be handed to another thread's connection.
    std::lock_guard garde(verrou);
    incidents.erase(affichage_);
  }
  const std::unique_lock seul(extensions);
  XCloseDisplay(affichage_);
}

bool ConnexionX11::synchroniser() {
  XSync(affichage_, False);
  const Incidents releve = relever(affichage_);
  return releve.erreur == 0 && !releve.coupee;
}

void ConnexionX11::verifier(const char* etape) {
  XSync(affichage_, False);
  const Incidents releve = relever(affichage_);
  if (releve.coupee) throw ErreurSaisisseur(std::string("Connexion au serveur X perdue (") + etape + ").");
  if (releve.erreur != 0) {
    char texte[256] = {};
    XGetErrorText(affichage_, releve.erreur, texte, sizeof texte);
    throw ErreurSaisisseur(std::string("Erreur X pendant ") + etape + ": " + texte);
  }
}

}  // namespace quillax::capture
