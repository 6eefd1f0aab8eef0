#include "processus/surveillance.hpp"

#include <chrono>
#include <cstdlib>
#include <thread>

#ifdef _WIN32
#include <windows.h>
#else
#include <pthread.h>
#include <signal.h>
#include <unistd.h>
#ifdef __linux__
#include <sys/prctl.h>
#endif

#include <cerrno>
#endif

namespace quillax {

namespace {
constexpr auto PERIODE = std::chrono::seconds(3);
}  // namespace

bool _parent_vivant(long pid) {
#ifdef _WIN32
  HANDLE processus = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, static_cast<DWORD>(pid));
  if (!processus) return false;
  DWORD code = 0;
  const BOOL lu = GetExitCodeProcess(processus, &code);
  CloseHandle(processus);
  return lu && code == STILL_ACTIVE;
#else
  if (kill(static_cast<pid_t>(pid), 0) == 0) return true;
  return errno == EPERM;
#endif
}

void surveiller_parent(long pid) {
#ifdef __linux__
  // The kernel ends the engine the moment its parent dies; the watchdog below
  // still serves a parent that is not the one that started the engine.
  if (getppid() == static_cast<pid_t>(pid)) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // The parent may have died just before the request took effect.
    if (getppid() != static_cast<pid_t>(pid)) std::_Exit(0);
  }
#endif
  std::thread([pid] {
#if defined(__APPLE__)
    pthread_setname_np("surveille-parent");
#elif !defined(_WIN32)
    // Linux thread names hold 15 characters: "surveille-parent" loses its last letter.
    pthread_setname_np(pthread_self(), "surveille-paren");
#endif
    for (;;) {
      std::this_thread::sleep_for(PERIODE);
      if (!_parent_vivant(pid)) std::_Exit(0);
    }
  }).detach();
}

}  // namespace quillax
