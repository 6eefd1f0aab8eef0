/*
 * Builds the process's one capture core, with the adapter and grabber chosen at compile time. Each
 * platform branch must define the same two names, saisisseur and adaptateur(), because
 * noyau_du_systeme() uses them without knowing the platform.
 */
#include "plateformes/systeme.hpp"

#include <thread>

#if defined(__APPLE__)
#include "capture/mac.hpp"
#include "plateformes/mac/natif.hpp"
#elif defined(_WIN32)
#include "capture/windows.hpp"
#include "plateformes/windows/natif.hpp"
#else
#include "plateformes/linux.hpp"
#endif

namespace quillax::capture {

namespace {

#if defined(__APPLE__)
constexpr auto saisisseur = &ouvrir_saisisseur_mac;
Adaptateur& adaptateur() {
  static AdaptateurMac adaptateur_mac(systeme_mac());
  return adaptateur_mac;
}
#elif defined(_WIN32)
constexpr auto saisisseur = &ouvrir_saisisseur_windows;
Adaptateur& adaptateur() {
  static AdaptateurWindows adaptateur_windows(systeme_windows(), saisisseur);
  return adaptateur_windows;
}
#else
constexpr auto saisisseur = &ouvrir_saisisseur_linux;
Adaptateur& adaptateur() {
  static AdaptateurLinux adaptateur_linux(saisisseur);
  return adaptateur_linux;
}
#endif

}  // namespace

Noyau& noyau_du_systeme() {
  // Built once even if several threads arrive together. The adapter is complete before the core,
  // so it is also destroyed after it.
  static Noyau noyau(
      adaptateur(), saisisseur, [](std::chrono::seconds duree) { std::this_thread::sleep_for(duree); },
      config::systeme_courant());
  return noyau;
}

}  // namespace quillax::capture
