#pragma once

#include <QString>
#include <functional>
#include <optional>

#include "bureau/actions.hpp"
#include "noyau/tache.hpp"

class QWidget;

namespace quillax {

class ApiQuillax;
class ControleFenetre;
class ServiceCapture;

// What a launch that hands `action` over is told beside the verdict: a display asked for that
// the engine does not list (display 1 is captured instead). Nothing when the engine cannot say.
Tache<std::optional<QString>> avisAction(ApiQuillax& api, ActionBureau action);

// What the actions reach beyond the capture service.
struct CiblesActions {
  ServiceCapture& capture;
  ControleFenetre& fenetre;
  // The settings screen pushed by "reglages"; without one, the window is only shown.
  std::function<QWidget*()> reglages;
  // Ends the application in order (the quit action).
  std::function<void()> quitter;
};

// Runs the tray's, the shortcuts' and the command line's actions. Failures of the captures
// are notified by the capture service; nothing escapes from here.
class Repartiteur {
 public:
  explicit Repartiteur(CiblesActions cibles) : cibles_(std::move(cibles)) {}

  Tache<void> executer(ActionBureau action);
  // Why an action handed over by another launch would not run now (not one the command
  // line may ask, or a capture already grabbing); nothing when it would.
  std::optional<QString> refus(const ActionBureau& action) const;
  // A tray menu key; an unknown key does nothing.
  Tache<void> executerCle(QString cle) { return executer(lireCle(cle)); }

 private:
  void _ouvrirReglages();

  CiblesActions cibles_;
};

}  // namespace quillax
