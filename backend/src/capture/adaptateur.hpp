#pragma once

#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "base/image.hpp"
#include "capture/enregistrements.hpp"
#include "capture/saisisseur.hpp"

namespace quillax::capture {

// Display names keyed by the display's top-left corner (gauche, haut).
using NomsEcrans = std::map<std::pair<int, int>, std::string>;

// What differs by operating system. An operation a system lacks keeps the
// default here, which is the core's: no pointer, no names, permission granted.
class Adaptateur {
 public:
  virtual ~Adaptateur() = default;

  virtual std::vector<Fenetre> lister_fenetres() = 0;
  virtual Image capturer_fenetre(const Fenetre& fenetre) = 0;
  // The picture of a window in the window picker: the capture, where the system cannot show
  // the window apart from what covers it.
  virtual Image apercu_fenetre(const Fenetre& fenetre) { return capturer_fenetre(fenetre); }

  virtual std::optional<Souris> position_souris() { return std::nullopt; }
  virtual NomsEcrans noms_ecrans() { return {}; }
  virtual std::optional<bool> autorisation_ecran() { return true; }
  virtual std::optional<bool> demander_autorisation_ecran() { return true; }
  // Forgets the system's stored refusal of screen capture, so that it asks
  // again: true when one was forgotten, false when none was stored.
  // ErreurCapture when the system cannot be reached.
  virtual bool oublier_refus_capture() { return false; }
  // What the user picks in the desktop's own screenshot dialog; nothing where
  // the desktop has none. ErreurCapture when the user cancels there.
  virtual std::optional<Image> capturer_choix_bureau() { return std::nullopt; }

  // Turns the wheel down by `crans` notches over the zone's centre so that
  // the window under it scrolls; the pointer goes back where it was. Where
  // the engine cannot do that, ErreurCapture with the sentence for the user.
  virtual bool molette_disponible() { return false; }
  virtual void tourner_molette(const Zone& zone, int crans);

  // What stands in for a failed grabber; nothing lets the grabber's failure through.
  virtual std::optional<std::vector<Ecran>> lister_ecrans_secours() { return std::nullopt; }
  virtual std::optional<Image> capturer_plein_secours() { return std::nullopt; }
};

}  // namespace quillax::capture
