#pragma once

#include <QString>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

#include "moteur/api.hpp"
#include "noyau/horloge.hpp"
#include "noyau/tache.hpp"
#include "plateforme/notification_bureau.hpp"

namespace quillax {

class ControleFenetre;

// Where the desktop serves the clipboard only to the focused window (GNOME under Wayland).
inline const QString MESSAGE_COPIE_A_AFFICHER =
    QStringLiteral("La copie passe par la fenêtre de Quillax: affichez-la pour copier la capture.");
inline const QString BOUTON_AFFICHER_QUILLAX = QStringLiteral("Afficher Quillax");
inline const QString MESSAGE_CAPTURE_COPIEE = QStringLiteral("Capture copiée au presse-papiers.");
// How long a window just shown may take to get the focus from the desktop.
inline constexpr std::chrono::milliseconds ATTENTE_FOCUS{3000};
// How long an offer waits for the user to bring the window forward (the notification's time).
inline constexpr std::chrono::milliseconds DUREE_OFFRE{120000};

// A capture the engine could not put on the clipboard, copied through the application's
// window once it has the focus. With the window hidden, or the desktop keeping the focus
// from it, the user is told that the copy needs the window and offered to show it; the copy
// follows as soon as the window has the focus (the offer's button shows it; a desktop that
// keeps the focus from it lets the user's click give it), so that nothing needs to be asked
// again.
class CopieParLaFenetre {
 public:
  enum class Issue { copiee, proposee };

  CopieParLaFenetre(ApiQuillax& api, ControleFenetre& fenetre, Horloge& horloge,
                    std::function<void(const QString& message)> informer);

  // The window visible: shown, and the capture copied once it has the focus. Hidden, or the
  // focus not come within ATTENTE_FOCUS: the offer. Fails as reading the picture fails.
  Tache<Issue> copierOuProposer(std::int64_t id, bool visible);

  // How the offer reaches the user: by default the desktop's notification with a button,
  // withdrawn by the next offer. Tests put their own.
  std::function<void(const QString& message, const QString& bouton, std::function<void()> action)> offrir;

 private:
  // Shows the window and copies once it has the focus; false when it did not get it.
  Tache<bool> _copier(std::int64_t id, std::chrono::milliseconds limite);
  // The offer, and the copy once the window has the focus while it lasts; its outcome is
  // told in the window.
  Tache<void> _proposer(std::int64_t id);

  ApiQuillax& api_;
  ControleFenetre& fenetre_;
  Horloge& horloge_;
  std::function<void(const QString&)> informer_;
  std::unique_ptr<NotificationBureau> offre_;
  // Moves on with each offer: an older one's copy no longer happens.
  int offres_ = 0;
};

// Whether one of the application's windows has the focus within `limite`.
Tache<bool> attendreFocus(Horloge& horloge, std::chrono::milliseconds limite);

}  // namespace quillax
