/*
 * Builds the one Noyau of the process on the first call and wires it to the Linux adapter, grabber
 * factory and a real sleep.
 */
#include "capture/systeme.hpp"

#include <thread>

#include "capture/linux.hpp"

namespace quillax::capture {

Noyau& noyau() {
  static AdaptateurLinux adaptateur(ouvrir_saisisseur_linux);
  static Noyau noyau(
      adaptateur, ouvrir_saisisseur_linux, [](std::chrono::seconds duree) { std::this_thread::sleep_for(duree); },
      config::systeme_courant());
  return noyau;
}

}  // namespace quillax::capture
