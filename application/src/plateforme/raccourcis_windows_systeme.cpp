/*
 * Registers digit keys as Win32 hot keys identified by global atoms, and reads the identifier back
 * from messages.
 */
#include "plateforme/raccourcis_windows_systeme.hpp"

namespace quillax {

UINT codeBalayageChiffre(int chiffre) { return chiffre == 0 ? 0x0B : static_cast<UINT>(chiffre + 1); }

std::optional<int> enregistrerToucheWindows(int chiffre, const std::wstring& nom) {
  // RegisterHotKey takes a virtual key, so the key's position is translated through the keyboard
  // layout; 0 means no translation.
  const UINT touche = MapVirtualKeyW(codeBalayageChiffre(chiffre), MAPVK_VSC_TO_VK);
  if (touche == 0) return std::nullopt;
  const ATOM atome = GlobalAddAtomW(nom.c_str());
  if (atome == 0) return std::nullopt;
  // With no window given, WM_HOTKEY is posted to the calling thread's queue.
  if (!RegisterHotKey(nullptr, atome, MOD_ALT | MOD_WIN | MOD_NOREPEAT, touche)) {
    GlobalDeleteAtom(atome);
    return std::nullopt;
  }
  return static_cast<int>(atome);
}

void retirerToucheWindows(int identifiant) {
  UnregisterHotKey(nullptr, identifiant);
  GlobalDeleteAtom(static_cast<ATOM>(identifiant));
}

std::optional<int> identifiantToucheWindows(const MSG& message) {
  if (message.message != WM_HOTKEY) return std::nullopt;
  return static_cast<int>(message.wParam);
}

}  // namespace quillax
