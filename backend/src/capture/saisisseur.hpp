#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "base/image.hpp"

namespace quillax::capture {

// A rectangle of the virtual desktop, in the grabber's units.
struct Zone {
  int gauche = 0;
  int haut = 0;
  int largeur = 0;
  int hauteur = 0;
  bool operator==(const Zone&) const = default;
};

// Grabbed pixels in physical resolution, 4 bytes each: blue, green, red, and
// a fourth byte of no meaning.
struct Saisie {
  int largeur = 0;
  int hauteur = 0;
  std::vector<std::uint8_t> bgrx;
};

// The grabber cannot reach the screen or failed to grab it.
class ErreurSaisisseur : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class Saisisseur {
 public:
  virtual ~Saisisseur() = default;
  // Index 0 is the box around all displays, 1 to n the displays.
  virtual std::vector<Zone> moniteurs() = 0;
  virtual Saisie saisir(const Zone& zone) = 0;
  // A grab cheap enough to repeat several times a second, as the scrolling capture does while
  // the user scrolls; nothing where every grab costs a dialog or a process.
  virtual std::optional<Saisie> saisir_en_serie(const Zone&) { return std::nullopt; }
  // Where a window's content lies on the desktop, from the display server
  // itself; nothing when the grabber cannot tell or the window is gone.
  virtual std::optional<Zone> zone_fenetre(std::int64_t) { return std::nullopt; }
  // A window's title in UTF-8 from the display server itself, whatever the
  // engine's locale; nothing when the grabber cannot tell.
  virtual std::optional<std::string> titre_fenetre(std::int64_t) { return std::nullopt; }
  // A window's own pixels, whatever covers it, where the display server keeps them apart;
  // nothing elsewhere.
  virtual std::optional<Saisie> contenu_fenetre(std::int64_t) { return std::nullopt; }
  // The managed windows from the bottom of the stack to its top, as the window manager keeps
  // them; nothing when the grabber cannot tell.
  virtual std::optional<std::vector<std::int64_t>> empilement() { return std::nullopt; }
};

// A fresh grabber for one call: calls run on several request threads at once.
using FabriqueSaisisseur = std::function<std::unique_ptr<Saisisseur>()>;

// The grabbed pixels as RGB, the fourth byte dropped, in the grab's own memory:
// a second buffer the size of a 4K screen would cost thousands of page faults.
Image en_rgb(Saisie saisie);

}  // namespace quillax::capture
