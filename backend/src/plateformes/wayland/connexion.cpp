/*
 * Opens a connection to the compositor, binds the globals the module needs and collects each
 * output's name and logical place. The constructor makes two round trips: the first brings the
 * globals, the second the descriptions asked for once the xdg-output manager is known. Events
 * reach the listeners only while attendre() dispatches them, and they write straight into the
 * Connexion or its SortieLiee objects. A silent compositor or a lost connection ends in
 * ErreurWayland.
 */
#include "plateformes/wayland/connexion.hpp"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <cstring>

#include "wlr-screencopy-unstable-v1-client-protocol.h"
#include "xdg-output-unstable-v1-client-protocol.h"

namespace quillax::wayland {

namespace {

// A compositor that does not answer must not hold a request thread.
constexpr std::chrono::milliseconds DELAI_COMPOSITEUR{2000};

// Each handler is present though empty, because libwayland aborts on an event whose handler is
// null. The place and name come from xdg-output instead.
const wl_output_listener ECOUTE_SORTIE{
    .geometry = [](void*, wl_output*, int32_t, int32_t, int32_t, int32_t, int32_t, const char*, const char*,
                   int32_t) {},
    .mode = [](void*, wl_output*, uint32_t, int32_t, int32_t, int32_t) {},
    .done = [](void*, wl_output*) {},
    .scale = [](void*, wl_output*, int32_t) {},
    .name = [](void*, wl_output*, const char*) {},
    .description = [](void*, wl_output*, const char*) {},
};

// Logical coordinates, after scaling: a 3840 px wide output at scale 2 reports 1920.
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

}  // namespace

// Nested so that it can fill the private members of Connexion, and public so that the registry
// listener below can name it.
struct Connexion::Globaux {
  static void annonce(void* donnees, wl_registry* registre, uint32_t nom, const char* interface, uint32_t version) {
    auto& c = *static_cast<Connexion*>(donnees);
    if (std::strcmp(interface, wl_output_interface.name) == 0) {
      // Held by pointer because the listeners keep its address, which must survive the growth of
      // sorties_.
      auto liee = std::make_unique<SortieLiee>();
      // Binding above the announced version is a protocol error that ends the connection, hence
      // the minimum.
      liee->sortie = static_cast<wl_output*>(
          wl_registry_bind(registre, nom, &wl_output_interface, std::min<uint32_t>(version, 2)));
      wl_output_add_listener(liee->sortie, &ECOUTE_SORTIE, liee.get());
      c.sorties_.push_back(std::move(liee));
    } else if (std::strcmp(interface, zxdg_output_manager_v1_interface.name) == 0) {
      // Version 2 brings the output's name.
      c.gestionnaire_ = static_cast<zxdg_output_manager_v1*>(
          wl_registry_bind(registre, nom, &zxdg_output_manager_v1_interface, std::min<uint32_t>(version, 3)));
    } else if (std::strcmp(interface, wl_shm_interface.name) == 0) {
      c.memoire_ = static_cast<wl_shm*>(wl_registry_bind(registre, nom, &wl_shm_interface, 1));
    } else if (std::strcmp(interface, zwlr_screencopy_manager_v1_interface.name) == 0) {
      // Version 1 describes the buffer in a single event, with no buffer_done to wait for; a
      // higher version would need more handlers in ECOUTE_TRAME.
      c.copie_ = static_cast<zwlr_screencopy_manager_v1*>(
          wl_registry_bind(registre, nom, &zwlr_screencopy_manager_v1_interface, 1));
    }
  }
};

namespace {
const wl_registry_listener ECOUTE_REGISTRE{
    .global = &Connexion::Globaux::annonce,
    .global_remove = [](void*, wl_registry*, uint32_t) {},
};
}  // namespace

// A null name means the display in WAYLAND_DISPLAY, or wayland-0 when it is unset.
Connexion::Connexion() : affichage_(wl_display_connect(nullptr)) {
  if (!affichage_) throw ErreurWayland("compositeur injoignable");
  try {
    registre_ = wl_display_get_registry(affichage_);
    wl_registry_add_listener(registre_, &ECOUTE_REGISTRE, this);
    aller_retour();
    if (!gestionnaire_) throw ErreurWayland("le compositeur ne décrit pas ses sorties (xdg-output)");
    // Done after the round trip, since the manager may be announced after the outputs.
    for (auto& liee : sorties_) {
      liee->xdg = zxdg_output_manager_v1_get_xdg_output(gestionnaire_, liee->sortie);
      zxdg_output_v1_add_listener(liee->xdg, &ECOUTE_XDG, liee.get());
    }
    aller_retour();
  } catch (...) {
    // The destructor does not run when a constructor throws, so what was bound so far is released
    // here.
    liberer();
    throw;
  }
}

Connexion::~Connexion() { liberer(); }

// Proxies go first, as they cannot be destroyed once the display is disconnected. The null checks
// serve a constructor that stopped halfway.
void Connexion::liberer() {
  for (auto& liee : sorties_) {
    if (liee->xdg) zxdg_output_v1_destroy(liee->xdg);
    wl_output_destroy(liee->sortie);
  }
  if (copie_) zwlr_screencopy_manager_v1_destroy(copie_);
  if (memoire_) wl_shm_destroy(memoire_);
  if (gestionnaire_) zxdg_output_manager_v1_destroy(gestionnaire_);
  if (registre_) wl_registry_destroy(registre_);
  wl_display_disconnect(affichage_);
}

void Connexion::attendre(const std::function<bool()>& fini) {
  // One deadline for the whole wait, not for each event: if events arrive for 1500 ms without
  // satisfying `fini`, 500 ms remain.
  const auto echeance = std::chrono::steady_clock::now() + DELAI_COMPOSITEUR;
  while (!fini()) {
    while (wl_display_prepare_read(affichage_) != 0) wl_display_dispatch_pending(affichage_);
    // Dispatching the queue above may have satisfied `fini`. The prepared read must be cancelled
    // before leaving, or a later reader would wait for it.
    if (fini()) {
      wl_display_cancel_read(affichage_);
      break;
    }
    // Requests sit in a client-side buffer; unsent, they would leave the poll waiting for an
    // answer nobody was asked for.
    wl_display_flush(affichage_);
    const auto reste =
        std::chrono::duration_cast<std::chrono::milliseconds>(echeance - std::chrono::steady_clock::now());
    pollfd attente{wl_display_get_fd(affichage_), POLLIN, 0};
    // The time left is tested first because a negative timeout makes poll wait forever. A timeout
    // and a poll error are treated alike.
    if (reste.count() <= 0 || poll(&attente, 1, static_cast<int>(reste.count())) <= 0) {
      wl_display_cancel_read(affichage_);
      throw ErreurWayland("le compositeur ne répond pas");
    }
    // Reading uses up the prepared read even when it fails, so nothing is cancelled here.
    if (wl_display_read_events(affichage_) < 0 || wl_display_dispatch_pending(affichage_) < 0)
      throw ErreurWayland("connexion au compositeur perdue");
  }
}

void Connexion::aller_retour() {
  bool fini = false;
  // The compositor answers a sync after handling the requests sent before it, so their events have
  // arrived by then.
  wl_callback* rappel = wl_display_sync(affichage_);
  static const wl_callback_listener ecoute{.done = [](void* donnees, wl_callback*, uint32_t) {
    *static_cast<bool*>(donnees) = true;
  }};
  wl_callback_add_listener(rappel, &ecoute, &fini);
  try {
    attendre([&] { return fini; });
  } catch (...) {
    // The callback points at the local `fini`; left alive, it could write there after this
    // function has gone.
    wl_callback_destroy(rappel);
    throw;
  }
  wl_callback_destroy(rappel);
}

}  // namespace quillax::wayland
