#pragma once

#include <cstdint>
#include <string>

#include "base/image.hpp"
#include "bibliotheque/db.hpp"
#include "capture/core.hpp"

namespace quillax::defilement {

// A scrolling capture between its start and its end, kept on disk in the data
// folder ("defilement/{uuid}"): its state file and the grabs that brought rows.
// Each request reads it, does one step and writes it back, so the engine holds
// nothing in memory between requests and a killed engine leaves only files
// that its next start removes.

// The area in the desktop's units (the grabber's), as the application
// computes it from the area selector's rectangle and the picture's scale.
using Depart = capture::Zone;

struct Avancement {
  std::string session;
  int hauteur = 0;      // of the page gathered so far
  int prises = 0;       // grabs taken
  bool fin = false;     // nothing more to gather: end of page, height limit or a doubtful grab
  std::string message;  // why it ended, when not at the end of the page
};

// Who scrolls the page: the engine, by the wheel, or the user, while the engine
// grabs whatever the area shows once it has settled. A session may change from
// one step to the next.
enum class Mode { Automatique, Manuel };

// The first grab. Throws capture::CaptureIntrouvable for an empty area and
// ErreurCapture where the engine cannot scroll (automatic) or cannot grab
// repeatedly at little cost (manual).
Avancement demarrer(capture::Noyau& noyau, const Depart& depart, Mode mode);
// Automatic: scrolls, waits until the area's pixels settle, grabs and places the
// grab; the page ends after two grabs with no new rows. Manual: waits a short
// while for the area to change and settle, and places what it shows; the user
// ends the page.
Avancement etape(capture::Noyau& noyau, const std::string& session, Mode mode);
// A thumbnail of the bottom of the page so far (the latest grab that brought rows),
// `largeur` pixels wide at most.
Image apercu(const std::string& session, int largeur);
// Stitches the page, stores it as a capture of mode "defilement", removes the
// session; `message` gets why the page stopped early, if it did.
db::Fiche terminer(const std::string& session, std::string& message);
// Removes the session and its grabs; false when there was none.
bool annuler(const std::string& session);
// Removes every session left behind (at the engine's start).
void purger();

}  // namespace quillax::defilement
