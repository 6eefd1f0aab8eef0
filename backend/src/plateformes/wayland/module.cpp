// The Wayland module's entry point, as the engine loads it in a Wayland session.
#include "plateformes/wayland/wayland.hpp"

extern "C" __attribute__((visibility("default"))) const quillax::wayland::TableWayland* quillax_table_wayland() {
  static const quillax::wayland::TableWayland table{
      &quillax::wayland::sorties, &quillax::wayland::capture_portail, &quillax::wayland::oublier_refus_capture,
      &quillax::wayland::copie_ecran};
  return &table;
}
