/*
 * Carries out parsed actions by passing them to the capture service, the window or the callbacks
 * supplied at construction. For an action from another launch, the refusal check gives an
 * immediate verdict, while the notice about a nonexistent display has to wait for the engine and
 * never blocks the action.
 */
#include "bureau/repartiteur.hpp"

#include "capture/service_capture.hpp"
#include "moteur/api.hpp"
#include "navigation/navigateur.hpp"
#include "plateforme/controle_fenetre.hpp"

namespace quillax {

Tache<std::optional<QString>> avisAction(ApiQuillax& api, ActionBureau action) {
  // Only an explicit display from 1 up can turn out not to exist; absent, -1 and 0 need no
  // question to the engine.
  if (action.type != TypeAction::plein || !action.ecran || *action.ecran <= 0) co_return std::nullopt;
  const int demande = *action.ecran;
  InfosEcrans infos;
  try {
    infos = co_await api.infosEcrans();
  } catch (...) {
    // A failed query yields no notice rather than an error: the notice is only extra information.
    co_return std::nullopt;
  }
  // Only the whole desktop listed: the displays' layout is unknown, and so is what exists.
  const std::vector<Ecran> reels = infos.reels();
  if (reels.empty()) co_return std::nullopt;
  for (const Ecran& e : reels)
    if (e.id == demande) co_return std::nullopt;
  co_return QStringLiteral("L'écran %1 n'existe pas: l'écran 1 sera capturé.").arg(demande);
}

// The action is taken by value, so the coroutine owns its copy across suspensions, even when the
// caller passed a temporary.
Tache<void> Repartiteur::executer(ActionBureau action) {
  switch (action.type) {
    case TypeAction::zone:
      co_await cibles_.capture.capturerZone();
      break;
    case TypeAction::plein:
      co_await cibles_.capture.capturerPlein(action.ecran);
      break;
    case TypeAction::fenetre:
      co_await cibles_.capture.capturerFenetre();
      break;
    case TypeAction::texte:
      co_await cibles_.capture.copierTexteZone();
      break;
    case TypeAction::defilement:
      co_await cibles_.capture.capturerDefilement();
      break;
    case TypeAction::copier:
      co_await cibles_.capture.copierDerniere();
      break;
    case TypeAction::ouvrir:
      cibles_.fenetre.montrer();
      break;
    case TypeAction::reglages:
      _ouvrirReglages();
      break;
    case TypeAction::quitter:
      // An empty std::function throws when called, hence the test.
      if (cibles_.quitter) cibles_.quitter();
      break;
    case TypeAction::aucune:
      break;
  }
}

std::optional<QString> Repartiteur::refus(const ActionBureau& action) const {
  if (!actionLigneCommande(action)) return QStringLiteral("action inconnue.");
  const bool capture = action.type == TypeAction::zone || action.type == TypeAction::plein ||
                       action.type == TypeAction::fenetre || action.type == TypeAction::texte ||
                       action.type == TypeAction::defilement;
  // Copying the last capture is not counted as a capture, so it is accepted even while one is in
  // progress.
  if (capture && cibles_.capture.occupe()) return MESSAGE_CAPTURE_EN_COURS;
  return std::nullopt;
}

void Repartiteur::_ouvrirReglages() {
  // The window is shown before the checks, so it appears even if there is no navigator or no
  // settings screen to push.
  cibles_.fenetre.montrer();
  Navigateur* navigateur = navigateurCle().navigateur();
  if (!navigateur || !cibles_.reglages) return;
  QWidget* ecran = cibles_.reglages();
  if (!ecran) return;
  // Nobody waits for the settings screen: it answers nothing.
  navigateur->empiler(ecran);
}

}  // namespace quillax
