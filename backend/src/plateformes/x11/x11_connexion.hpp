#pragma once

#include <X11/Xlib.h>

#include <shared_mutex>

namespace quillax::capture {

// libXext (XShm, RandR) looks displays up in a per-extension list whose
// last-used entry it reads without a lock, and closing a connection frees its
// entries: a grab on one thread and a close on another crash the process.
// Extension calls hold this lock shared; closing a connection holds it alone.
std::shared_lock<std::shared_mutex> verrou_extensions();

// One connection to the X server for one call. Xlib's default handlers end
// the process on any error; here errors are recorded for their connection and
// come back as ErreurSaisisseur, and a lost server fails the call, not the engine.
class ConnexionX11 {
 public:
  ConnexionX11();  // throws ErreurSaisisseur when the server cannot be reached
  ~ConnexionX11();
  ConnexionX11(const ConnexionX11&) = delete;
  ConnexionX11& operator=(const ConnexionX11&) = delete;

  Display* get() const { return affichage_; }

  // Waits until the server has handled every request sent; false when one of
  // them failed since the last call (the failure is then forgotten).
  bool synchroniser();
  // The same, throwing ErreurSaisisseur that names the step on failure.
  void verifier(const char* etape);

 private:
  Display* affichage_;
};

}  // namespace quillax::capture
