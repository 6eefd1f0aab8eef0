#pragma once

// One short connection to the compositor, as the module's calls open it: the
// outputs with their logical place (xdg-output), and the globals a screen copy
// needs. Every proxy is gone before the connection closes.

#include <wayland-client.h>

#include <functional>
#include <memory>
#include <vector>

#include "plateformes/wayland/wayland.hpp"

struct zxdg_output_manager_v1;
struct zxdg_output_v1;
struct zwlr_screencopy_manager_v1;

namespace quillax::wayland {

struct SortieLiee {
  wl_output* sortie = nullptr;
  zxdg_output_v1* xdg = nullptr;
  Sortie infos;
};

class Connexion {
 public:
  // ErreurWayland when the compositor cannot be reached or does not describe its outputs.
  Connexion();
  ~Connexion();
  Connexion(const Connexion&) = delete;
  Connexion& operator=(const Connexion&) = delete;

  wl_display* affichage() const { return affichage_; }
  // The outputs the compositor announced, described.
  const std::vector<std::unique_ptr<SortieLiee>>& sorties() const { return sorties_; }
  // Nothing when the compositor does not offer them.
  wl_shm* memoire() const { return memoire_; }
  zwlr_screencopy_manager_v1* copie() const { return copie_; }

  // Dispatches the compositor's events until `fini` holds; ErreurWayland when it stops
  // answering or the connection is lost.
  void attendre(const std::function<bool()>& fini);
  void aller_retour();

  struct Globaux;

 private:
  void liberer();

  wl_display* affichage_ = nullptr;
  wl_registry* registre_ = nullptr;
  zxdg_output_manager_v1* gestionnaire_ = nullptr;
  wl_shm* memoire_ = nullptr;
  zwlr_screencopy_manager_v1* copie_ = nullptr;
  std::vector<std::unique_ptr<SortieLiee>> sorties_;
};

}  // namespace quillax::wayland
