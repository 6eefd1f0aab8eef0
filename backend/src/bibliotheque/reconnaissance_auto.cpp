#include "bibliotheque/reconnaissance_auto.hpp"

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <sched.h>
#include <sys/resource.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/syscall.h>
#endif
#endif

#include <algorithm>
#include <condition_variable>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>

#include "base/nombres.hpp"
#include "bibliotheque/db.hpp"
#include "bibliotheque/stockage.hpp"
#include "config/table_reglages.hpp"
#include "http/activite.hpp"
#include "services/grandes_images.hpp"
#include "services/ocr.hpp"

namespace quillax::reconnaissance_auto {

namespace {

// Without a signal the queue is looked at this often: an idle engine notices
// it has been idle, and a setting turned on is seen.
constexpr auto PERIODE = std::chrono::seconds(5);

std::mutex verrou;
std::condition_variable reveil;
bool signale = false;

// Tests shorten the idle time through the environment.
std::chrono::milliseconds inactivite() {
  static const std::chrono::milliseconds duree = [] {
    const char* donnee = std::getenv(VARIABLE_INACTIVITE);
    const auto ms = donnee ? entier_tolere(Json(donnee)) : std::nullopt;
    return ms && *ms >= 0 ? std::chrono::milliseconds(*ms) : std::chrono::milliseconds(INACTIVITE);
  }();
  return duree;
}

// The stored setting brought into its domain; the credential store is not asked.
std::string reglage(std::string_view cle) {
  for (const auto& [nom, valeur] : db::lignes_reglages())
    if (nom == cle) return config::normaliser_reglage(cle, valeur);
  return std::string(config::trouver_reglage(cle)->defaut);
}

// Named, and scheduled only when no other thread wants the core; its
// Tesseract threads inherit the priority.
void priorite_minimale() {
#if defined(_WIN32)
  SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_IDLE);
#elif defined(__APPLE__)
  pthread_setname_np(NOM_FIL);
  setpriority(PRIO_DARWIN_THREAD, 0, PRIO_DARWIN_BG);
#else
  pthread_setname_np(pthread_self(), NOM_FIL);
  sched_param aucune{};
  pthread_setschedparam(pthread_self(), SCHED_IDLE, &aucune);
  setpriority(PRIO_PROCESS, static_cast<id_t>(syscall(SYS_gettid)), 19);
#endif
}

// False when recognition cannot run at all: the queue waits for it.
bool reconnaitre(const db::EnFile& prise) {
  const db::Fiche& fiche = prise.fiche;
  try {
    // Counted with the heavy image work whatever its size: one background
    // recognition never adds to a burst of imports and exports.
    const images::PermisGrandeImage permis(std::max(fiche.largeur * fiche.hauteur, images::PIXELS_GRANDE_IMAGE));
    const ocr::Resultat resultat = ocr::extraire_texte(_fichier_final(fiche), reglage("ocr_langues"));
    if (!resultat.disponible) {
      // Not installed: the captures stay in the queue for when it is.
      static bool dit = false;
      if (!std::exchange(dit, true)) std::cerr << "Reconnaissance automatique en pause: Tesseract est absent." << std::endl;
      return false;
    }
    const bool reussie = resultat.message.empty();
    if (!db::noter_reconnaissance(prise, reussie ? db::ETAT_OCR_FAITE : db::ETAT_OCR_ECHEC, resultat.texte))
      return true;  // deleted or recognised by hand meanwhile
    if (reussie) std::cout << "Texte reconnu automatiquement: capture " << fiche.id << std::endl;
    else std::cerr << "Reconnaissance automatique impossible (capture " << fiche.id << "): " << resultat.message << std::endl;
    return true;
  } catch (const std::exception& e) {
    // A capture deleted meanwhile takes its file with it: nothing to say.
    try {
      if (db::noter_reconnaissance(prise, db::ETAT_OCR_ECHEC, ""))
        std::cerr << "Reconnaissance automatique impossible (capture " << fiche.id << "): " << e.what() << std::endl;
    } catch (const std::exception& e2) {
      std::cerr << "Reconnaissance automatique: échec non noté (capture " << fiche.id << "): " << e2.what() << std::endl;
      return false;
    }
    return true;
  }
}

// One capture recognised, when there is one to do; false otherwise.
bool un_tour() {
  try {
    if (reglage("ocr_auto") != "1") return false;
    const auto prise = db::prochaine_a_reconnaitre(http::depuis_derniere_requete() >= inactivite());
    return prise && reconnaitre(*prise);
  } catch (const std::exception& e) {
    std::cerr << "Reconnaissance automatique: file illisible: " << e.what() << std::endl;
    return false;
  }
}

void boucle() {
  priorite_minimale();
  for (;;) {
    if (un_tour()) continue;
    // Until the engine becomes idle, when older captures may start.
    const auto reste = inactivite() - http::depuis_derniere_requete();
    const auto attente = reste > std::chrono::steady_clock::duration::zero()
                             ? std::min<std::chrono::steady_clock::duration>(reste, PERIODE)
                             : std::chrono::steady_clock::duration(PERIODE);
    std::unique_lock<std::mutex> garde(verrou);
    reveil.wait_for(garde, attente, [] { return signale; });
    signale = false;
  }
}

}  // namespace

void demarrer() { std::thread(boucle).detach(); }

void signaler() {
  {
    const std::lock_guard<std::mutex> garde(verrou);
    signale = true;
  }
  reveil.notify_one();
}

}  // namespace quillax::reconnaissance_auto
