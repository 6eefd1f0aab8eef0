#pragma once

#include <QString>

#include "moteur/modeles.hpp"

namespace quillax {

// Where a scrolling capture's session stands, as the engine answers each step.
struct AvancementDefilement {
  QString session;
  int hauteur = 0;  // of the page gathered so far, in pixels
  int prises = 0;
  bool fin = false;  // nothing more to gather
  QString message;   // why it ended early; empty at the end of the page

  static AvancementDefilement fromJson(const Json& objet);
};

// The finished page: its capture, and why it stopped early, if it did.
struct FinDefilement {
  Capture capture;
  QString message;
};

}  // namespace quillax
