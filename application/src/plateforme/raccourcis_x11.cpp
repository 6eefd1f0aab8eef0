/*
 * Grabs digit keys on the root window and maps each keycode to the identifier of its action in the
 * table. A key press from the event filter must carry the right modifiers and a known keycode
 * before its action runs. Without an X11 connection nothing is grabbed, and registration answers
 * false.
 */
#include "plateforme/raccourcis_x11.hpp"

#include <xcb/xcb.h>

#include <QCoreApplication>
#include <QGuiApplication>
#include <cstdlib>
#include <memory>

namespace quillax {

namespace {

// A grab matches the modifier state exactly, so each lock state needs a grab of its own.
constexpr unsigned COMBINAISONS_VERROUS[] = {0, MASQUE_VERROU_X11, MASQUE_NUM_X11, MASQUE_VERROU_X11 | MASQUE_NUM_X11};
constexpr unsigned MODIFICATEURS = MASQUE_ALT_X11 | MASQUE_SUPER_X11;

xcb_connection_t* connexion() {
  auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
  return x11 ? x11->connection() : nullptr;
}

xcb_window_t racine(xcb_connection_t* c) { return xcb_setup_roots_iterator(xcb_get_setup(c)).data->root; }

}  // namespace

int codeToucheChiffreX11(int chiffre) {
  // evdev numbers the main row's digits 1 to 9 from 2, and 0 after them.
  constexpr int DECALAGE_X = 8;
  // Digit 1 gives 2 + 8 = 10, 9 gives 18, and 0 gives 11 + 8 = 19.
  return (chiffre == 0 ? 11 : chiffre + 1) + DECALAGE_X;
}

bool modificateursRaccourciX11(unsigned etat) {
  // The 0xFF mask drops the pointer button bits above the modifiers. Alt+Super with Num Lock is
  // 0x58, which becomes 0x48 and matches; adding Shift leaves 0x49, which does not.
  return (etat & ~(MASQUE_VERROU_X11 | MASQUE_NUM_X11) & 0xFFu) == MODIFICATEURS;
}

RaccourcisX11::RaccourcisX11() {
  if (QCoreApplication::instance()) QCoreApplication::instance()->installNativeEventFilter(this);
}

RaccourcisX11::~RaccourcisX11() {
  toutRetirer();
  if (QCoreApplication::instance()) QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool RaccourcisX11::disponible() const { return connexion() != nullptr; }

bool RaccourcisX11::enregistrer(int chiffre, std::function<void()> action) {
  const int code = codeToucheChiffreX11(chiffre);
  // A digit already registered is refused before any grab, so its first action stays in place.
  if (parCode_.count(code) || !_saisir(code)) return false;
  parCode_[code] = table_.ajouter(std::move(action));
  return true;
}

void RaccourcisX11::toutRetirer() {
  for (const auto& [code, identifiant] : parCode_) _lacher(code);
  parCode_.clear();
  table_.vider();
}

bool RaccourcisX11::_saisir(int code) {
  xcb_connection_t* c = connexion();
  if (!c) return false;
  bool premiere = true;
  for (unsigned verrous : COMBINAISONS_VERROUS) {
    const xcb_void_cookie_t requete =
        xcb_grab_key_checked(c, 0, racine(c), static_cast<uint16_t>(MODIFICATEURS | verrous),
                             static_cast<xcb_keycode_t>(code), XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC);
    // The check waits for the server's answer to this grab; the error it returns is the caller's
    // to free.
    std::unique_ptr<xcb_generic_error_t, decltype(&std::free)> erreur(xcb_request_check(c, requete), &std::free);
    // Another program holding the plain combination owns the shortcut; one holding only a
    // lock variant leaves the others to us.
    if (erreur && premiere) {
      _lacher(code);
      return false;
    }
    premiere = false;
  }
  return true;
}

void RaccourcisX11::_lacher(int code) {
  xcb_connection_t* c = connexion();
  if (!c) return;
  for (unsigned verrous : COMBINAISONS_VERROUS)
    xcb_ungrab_key(c, static_cast<xcb_keycode_t>(code), racine(c), static_cast<uint16_t>(MODIFICATEURS | verrous));
  // The ungrab requests are only queued until this flush sends them.
  xcb_flush(c);
}

bool RaccourcisX11::nativeEventFilter(const QByteArray& type, void* message, qintptr*) {
  if (type != "xcb_generic_event_t") return false;
  auto* evenement = static_cast<xcb_generic_event_t*>(message);
  // The top bit marks an event sent by another client, so it is masked off before the type is
  // compared.
  if ((evenement->response_type & ~0x80) != XCB_KEY_PRESS) return false;
  auto* appui = reinterpret_cast<xcb_key_press_event_t*>(evenement);
  if (!modificateursRaccourciX11(appui->state)) return false;
  const auto trouve = parCode_.find(appui->detail);
  if (trouve == parCode_.end()) return false;
  return table_.declencher(trouve->second);
}

}  // namespace quillax
