#pragma once

#include <chrono>
#include <optional>
#include <string_view>

#include "base/image.hpp"
#include "plateformes/wayland/wayland.hpp"

namespace quillax::capture {

// How long the user has to answer the portal's dialog, when it shows one: the
// portal gives no sign that a question is open, so the wait lasts until the
// answer, within reason.
inline constexpr std::chrono::seconds DELAI_PORTAIL{120};

// The desktop refuses on the user's earlier answer; desktops keep it out of
// their own settings for programs outside a sandbox, so ours forget it.
inline constexpr std::string_view MESSAGE_REFUS_BUREAU =
    "Le bureau refuse les captures d'écran à Quillax, comme vous l'avez répondu. Pour les autoriser de nouveau, "
    "ouvrez les réglages de Quillax et cliquez sur « Autoriser de nouveau ».";

inline constexpr std::string_view MESSAGE_CHOIX_ANNULE = "Capture annulée dans la fenêtre du bureau.";

// The whole desktop through the desktop portal, its file removed when the
// portal wrote it for this request. CaptureRefusee when the user refused, now
// or earlier;
// nothing when the portal is absent, silent or failing (the reason goes to the
// engine's error output), so that the outside tools can take over.
// With ModePortail::Choisi, what the user picks in the desktop's dialog; a
// cancel there is ErreurCapture (MESSAGE_CHOIX_ANNULE).
std::optional<Image> capturer_par_portail(std::chrono::milliseconds limite = DELAI_PORTAIL,
                                          wayland::ModePortail mode = wayland::ModePortail::Entier);

}  // namespace quillax::capture
