#pragma once

#include <QAbstractNativeEventFilter>
#include <map>
#include <vector>

#include "plateforme/raccourcis_globaux.hpp"

namespace quillax {

// The modifiers of a key event that count for a shortcut: Caps Lock and Num Lock left out.
inline constexpr unsigned MASQUE_ALT_X11 = 1u << 3;    // Mod1
inline constexpr unsigned MASQUE_SUPER_X11 = 1u << 6;  // Mod4
inline constexpr unsigned MASQUE_VERROU_X11 = 1u << 1;  // Lock (Caps Lock)
inline constexpr unsigned MASQUE_NUM_X11 = 1u << 4;     // Mod2 (Num Lock)

// The X keycode of a digit key of the main row (evdev's KEY_1… plus X's offset of 8), the
// same key whatever the layout prints on it.
int codeToucheChiffreX11(int chiffre);
// True when `etat` is Alt+Super with any lock modifiers.
bool modificateursRaccourciX11(unsigned etat);

// Key grabs on the root window of the toolkit's X connection; the presses come back through
// the toolkit's native event filter.
class RaccourcisX11 : public RaccourcisGlobaux, public QAbstractNativeEventFilter {
 public:
  RaccourcisX11();
  ~RaccourcisX11() override;

  bool disponible() const override;
  bool enregistrer(int chiffre, std::function<void()> action) override;
  void toutRetirer() override;

  bool nativeEventFilter(const QByteArray& type, void* message, qintptr* resultat) override;

 private:
  // One grab per combination of the lock modifiers, so that the shortcut works whatever
  // their state; false when the server refused the first.
  bool _saisir(int code);
  void _lacher(int code);

  TableRaccourcis table_;
  std::map<int, QString> parCode_;
};

}  // namespace quillax
