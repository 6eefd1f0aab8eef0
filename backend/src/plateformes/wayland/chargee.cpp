// The engine's side of the Wayland module: libwayland-client and the portal's
// code come in with the module, loaded on the first need in a Wayland session
// only, so that an engine on X11 stays as small and quick to start as before.
#include <dlfcn.h>

#include <filesystem>
#include <string>

#include "plateformes/wayland/wayland.hpp"

namespace quillax::wayland {

namespace {

// Nothing when the module cannot be loaded; the reason, once, in `raison`.
const TableWayland* table(std::string& raison) {
  static std::string echec;
  static const TableWayland* chargee = []() -> const TableWayland* {
    const std::filesystem::path module =
        std::filesystem::read_symlink("/proc/self/exe").parent_path() / MODULE_WAYLAND;
    void* bibliotheque = dlopen(module.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!bibliotheque) {
      echec = std::string("module Wayland introuvable: ") + dlerror();
      return nullptr;
    }
    const auto entree = reinterpret_cast<const TableWayland* (*)()>(dlsym(bibliotheque, ENTREE_MODULE_WAYLAND));
    if (!entree) {
      echec = "module Wayland incomplet: " + module.string();
      return nullptr;
    }
    return entree();
  }();
  raison = echec;
  return chargee;
}

}  // namespace

std::vector<Sortie> sorties() {
  std::string raison;
  const TableWayland* t = table(raison);
  if (!t) throw ErreurWayland(raison);
  return t->sorties();
}

ReponsePortail capture_portail(std::chrono::milliseconds limite, ModePortail mode) {
  std::string raison;
  const TableWayland* t = table(raison);
  if (!t) return {IssuePortail::Echec, {}, raison};
  return t->capture_portail(limite, mode);
}

ReponseCopie copie_ecran(const Rectangle& zone) {
  std::string raison;
  const TableWayland* t = table(raison);
  if (!t) return {IssueCopie::Echec, {}, raison};
  return t->copie_ecran(zone);
}

ReponseOubli oublier_refus_capture() {
  std::string raison;
  const TableWayland* t = table(raison);
  if (!t) return {IssueOubli::Echec, raison};
  return t->oublier_refus_capture();
}

}  // namespace quillax::wayland
