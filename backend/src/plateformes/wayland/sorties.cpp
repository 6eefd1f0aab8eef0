// The compositor's outputs: wl_output for each one, in the order the registry
// announces them, and xdg-output for its name and logical place and size.
#include <poll.h>
#include <wayland-client.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <memory>

#include "plateformes/wayland/wayland.hpp"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace quillax::wayland {

namespace {

// A compositor that does not answer must not hold a request thread.
constexpr std::chrono::milliseconds DELAI_COMPOSITEUR{2000};

// One output while it is being queried. Listeners keep its address, so Etat holds it by
// unique_ptr: growing the vector does not move it.
struct SortieLiee {
  wl_output* sortie = nullptr;
  zxdg_output_v1* xdg = nullptr;
  Sortie infos;
};

struct Etat {
  std::vector<std::unique_ptr<SortieLiee>> sorties;
  zxdg_output_manager_v1* gestionnaire = nullptr;
};

// Nothing here is used, but libwayland aborts on an event whose handler is null, so each one gets
// an empty function.
const wl_output_listener ECOUTE_SORTIE{
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {},
    .mode = [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// Fills the infos of the SortieLiee given as listener data. `done` can be ignored because sorties
// reads the values only after a full round trip.
const zxdg_output_v1_listener ECOUTE_XDG{
    .logical_position =
        [](void* donnees, zxdg_output_v1*, int32_t x, int32_t y) {
          auto& infos = static_cast<SortieLiee*>(donnees)->infos;
          infos.gauche = x;
          infos.haut = y;
        },
    .logical_size =
        [](void* donnees, zxdg_output_v1*, int32_t largeur, int32_t hauteur) {
          auto& infos = static_cast<SortieLiee*>(donnees)->infos;
          infos.largeur = largeur;
          infos.hauteur = hauteur;
        },
    .done = [](void*, zxdg_output_v1*) {},
    .name = [](void* donnees, zxdg_output_v1*, const char* nom) { static_cast<SortieLiee*>(donnees)->infos.nom = nom; },
    .description = [](void*, zxdg_output_v1*, const char*) {},
};

const wl_registry_listener ECOUTE_REGISTRE{
    .global =
        [](void* donnees, wl_registry* registre, uint32_t nom, const char* interface, uint32_t version) {
          auto& etat = *static_cast<Etat*>(donnees);
          if (std::strcmp(interface, wl_output_interface.name) == 0) {
            auto liee = std::make_unique<SortieLiee>();
            // Binding above the announced version is a protocol error, hence the min. A compositor
            // at version 4 is bound at 2, which lacks the name and description events; the name
            // comes from xdg-output instead.
            liee->sortie = static_cast<wl_output*>(
                wl_registry_bind(registre, nom, &wl_output_interface, std::min<uint32_t>(version, 2)));
            wl_output_add_listener(liee->sortie, &ECOUTE_SORTIE, liee.get());
            etat.sorties.push_back(std::move(liee));
          } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
            // Version 2 brings the output's name.
            etat.gestionnaire = static_cast<zxdg_output_manager_v1*>(
                wl_registry_bind(registre, nom, &zxdg_output_manager_v1_interface, std::min<uint32_t>(version, 3)));
          }
        },
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};

// wl_display_roundtrip with a time limit.
void aller_retour(wl_display* affichage) {
  bool fini = false;
  // The compositor answers a sync after the requests sent before it, so once `fini` is set the
  // events those requests caused have been dispatched too.
  wl_callback* rappel = wl_display_sync(affichage);
  static const wl_callback_listener ecoute{.done = [](void* donnees, wl_callback*, uint32_t) {
    *static_cast<bool*>(donnees) = true;
  }};
  wl_callback_add_listener(rappel, &ecoute, &fini);
  const auto echeance = std::chrono::steady_clock::now() + DELAI_COMPOSITEUR;
  // wl_display_prepare_read refuses while events are still queued, so they are dispatched first.
  // Once it succeeds, it must be matched by a read or a cancel.
  while (!fini) {
    while (wl_display_prepare_read(affichage) != 0) wl_display_dispatch_pending(affichage);
    // Requests wait in a client-side buffer; unsent, the sync would never be answered and the poll
    // would run out.
    wl_display_flush(affichage);
    // Recomputed on each turn, so a stream of unrelated events cannot stretch the limit.
    const auto reste =
        std::chrono::duration_cast<std::chrono::milliseconds>(echeance - std::chrono::steady_clock::now());
    pollfd attente{wl_display_get_fd(affichage), POLLIN, 0};
    // A poll that fails, even one interrupted by a signal, ends the wait just like a timeout.
    if (reste.count() <= 0 || poll(&attente, 1, static_cast<int>(reste.count())) <= 0) {
      wl_display_cancel_read(affichage);
      wl_callback_destroy(rappel);
      throw ErreurWayland("le compositeur ne répond pas");
    }
    // The read ends the prepared state even when it fails, so no cancel is needed here.
    if (wl_display_read_events(affichage) < 0 || wl_display_dispatch_pending(affichage) < 0) {
      // The callback's data is the local `fini`, so the proxy is destroyed on each way out.
      wl_callback_destroy(rappel);
      throw ErreurWayland("connexion au compositeur perdue");
    }
  }
  wl_callback_destroy(rappel);
}

// Every proxy is gone before the connection closes.
struct Connexion {
  // Connects to the display the environment names; null on failure, which sorties checks before
  // any use.
  wl_display* affichage = wl_display_connect(nullptr);
  wl_registry* registre = nullptr;
  Etat etat;

  // Also runs when sorties throws halfway, so the xdg objects, the manager, the registry or the
  // connection may still be null.
  ~Connexion() {
    for (auto& liee : etat.sorties) {
      if (liee->xdg) zxdg_output_v1_destroy(liee->xdg);
      wl_output_destroy(liee->sortie);
    }
    if (etat.gestionnaire) zxdg_output_manager_v1_destroy(etat.gestionnaire);
    if (registre) wl_registry_destroy(registre);
    if (affichage) wl_display_disconnect(affichage);
  }
};

}  // namespace

// Takes two round trips, each with its own time limit. The first collects the outputs and the
// xdg-output manager from the registry, the second brings the names, places and sizes.
std::vector<Sortie> sorties() {
  Connexion connexion;
  if (!connexion.affichage) throw ErreurWayland("compositeur injoignable");
  connexion.registre = wl_display_get_registry(connexion.affichage);
  wl_registry_add_listener(connexion.registre, &ECOUTE_REGISTRE, &connexion.etat);
  aller_retour(connexion.affichage);
  if (!connexion.etat.gestionnaire) throw ErreurWayland("le compositeur ne décrit pas ses sorties (xdg-output)");
  // Done after the first trip, not in the registry's handler, because the manager may be announced
  // after some outputs.
  for (auto& liee : connexion.etat.sorties) {
    liee->xdg = zxdg_output_manager_v1_get_xdg_output(connexion.etat.gestionnaire, liee->sortie);
    zxdg_output_v1_add_listener(liee->xdg, &ECOUTE_XDG, liee.get());
  }
  aller_retour(connexion.affichage);
  std::vector<Sortie> resultat;
  // An output that received no logical size still has 0 by 0 and is left out.
  for (const auto& liee : connexion.etat.sorties)
    if (liee->infos.largeur > 0 && liee->infos.hauteur > 0) resultat.push_back(liee->infos);
  if (resultat.empty()) throw ErreurWayland("aucune sortie");
  return resultat;
}

}  // namespace quillax::wayland
