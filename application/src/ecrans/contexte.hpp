#pragma once

#include "moteur/api.hpp"
#include "moteur/superviseur.hpp"
#include "noyau/horloge.hpp"

namespace quillax {

class ControleFenetre;
class ServiceCapture;

// What a screen works with: the application-wide objects, or a test's own (an engine on
// another port, a window it fakes).
struct Contexte {
  ApiQuillax& api;
  Backend& backend;
  ServiceCapture& capture;
  ControleFenetre& fenetre;
  Horloge& horloge = horlogeSysteme();
};

}  // namespace quillax
