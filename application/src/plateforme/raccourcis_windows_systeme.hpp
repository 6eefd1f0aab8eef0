#pragma once

// The Win32 side of the global shortcuts, with no toolkit header, so that the cross compiler
// checks it on Linux.
#include <windows.h>

#include <optional>
#include <string>

namespace quillax {

// The scan code of a digit key of the main row (1 to 9 from 0x02, 0 at 0x0B): the same
// key whatever the layout prints on it.
UINT codeBalayageChiffre(int chiffre);

// Registers Alt+Win and the digit's key for the whole session, under an atom made from
// `nom` (a fresh UUID), as the system asks of shared code; the identifier, or nothing when
// the key is taken or the registration failed.
std::optional<int> enregistrerToucheWindows(int chiffre, const std::wstring& nom);
void retirerToucheWindows(int identifiant);

// The identifier of a WM_HOTKEY message, or nothing for any other message.
std::optional<int> identifiantToucheWindows(const MSG& message);

}  // namespace quillax
