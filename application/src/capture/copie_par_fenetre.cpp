/*
 * Copies a capture to the clipboard through the application's window, which must have the focus
 * first. A visible window gets one short try through _copier; when that gives false, or the window
 * is hidden, _proposer puts an offer to the user, waits longer for the focus and runs the same
 * _copier. Both waits go through attendreFocus. The offer runs on by itself, so copierOuProposer
 * answers before its outcome is known.
 */
#include "capture/copie_par_fenetre.hpp"

#include <QGuiApplication>
#include <QWindow>
#include <stdexcept>

#include "moteur/copie_fenetre.hpp"
#include "noyau/journal.hpp"
#include "plateforme/controle_fenetre.hpp"

namespace quillax {

Tache<bool> attendreFocus(Horloge& horloge, std::chrono::milliseconds limite) {
  if (QGuiApplication::focusWindow()) co_return true;
  Promesse<bool> focus;
  // The answer resumes this coroutine from within the signal or the timer that gave it.
  const std::unique_ptr<QObject, void (*)(QObject*)> garde(new QObject, [](QObject* o) { o->deleteLater(); });
  // The connection lasts as long as garde, its context object. A null window means that the focus
  // left the application, so the wait goes on.
  QObject::connect(qApp, &QGuiApplication::focusWindowChanged, garde.get(), [focus](QWindow* fenetre) mutable {
    if (fenetre) focus.tenir(true);
  });
  horloge.minuterie(limite, garde.get(), [focus]() mutable { focus.tenir(false); });
  co_return co_await focus.tache();
}

CopieParLaFenetre::CopieParLaFenetre(ApiQuillax& api, ControleFenetre& fenetre, Horloge& horloge,
                                     std::function<void(const QString&)> informer)
    : offrir([this](const QString& message, const QString& bouton, std::function<void()> action) {
        offre_ = std::make_unique<NotificationBureau>(QDBusConnection::sessionBus(), message,
                                                      BoutonNotification{bouton, std::move(action)});
      }),
      api_(api),
      fenetre_(fenetre),
      horloge_(horloge),
      informer_(std::move(informer)) {}

Tache<CopieParLaFenetre::Issue> CopieParLaFenetre::copierOuProposer(std::int64_t id, bool visible) {
  bool copiee = false;
  if (visible) copiee = co_await _copier(id, ATTENTE_FOCUS);
  if (copiee) co_return Issue::copiee;
  _proposer(id);
  co_return Issue::proposee;
}

Tache<bool> CopieParLaFenetre::_copier(std::int64_t id, std::chrono::milliseconds limite) {
  fenetre_.montrer();
  const QByteArray image = co_await api_.imageBytes(id);
  const bool focus = co_await attendreFocus(horloge_, limite);
  if (!focus) {
    journal(QStringLiteral("copie par la fenêtre: la fenêtre n'a pas reçu le focus"));
    co_return false;
  }
  // Thrown rather than answered with false, since false means no focus and leads to an offer.
  if (!copierParLaFenetre(image)) throw std::runtime_error("l'image de la capture est illisible");
  journal(QStringLiteral("copie par la fenêtre: capture %1 copiée").arg(id));
  co_return true;
}

Tache<void> CopieParLaFenetre::_proposer(std::int64_t id) {
  journal(QStringLiteral("copie par la fenêtre: proposée pour la capture %1").arg(id));
  // With offers 1 and 2 both waiting, the focus resumes both: 1 finds offres_ at 2 and stops,
  // which leaves offer 2's notification to offer 2 and its capture as the one copied.
  const int numero = ++offres_;
  offrir(MESSAGE_COPIE_A_AFFICHER, BOUTON_AFFICHER_QUILLAX, [this] { fenetre_.montrer(); });
  bool focus = false;
  try {
    focus = co_await attendreFocus(horloge_, DUREE_OFFRE);
  } catch (...) {
  }
  if (numero != offres_) co_return;
  offre_.reset();
  QString message = MESSAGE_COPIE_FENETRE;
  try {
    if (focus) {
      const bool copiee = co_await _copier(id, ATTENTE_FOCUS);
      if (copiee) message = MESSAGE_CAPTURE_COPIEE;
    }
  } catch (...) {
    message = QStringLiteral("Copie impossible: ") + texteErreur(std::current_exception());
  }
  informer_(message);
}

}  // namespace quillax
