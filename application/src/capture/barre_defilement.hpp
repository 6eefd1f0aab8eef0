#pragma once

#include <QImage>
#include <QRect>

namespace quillax {

// The small bar a scrolling capture shows next to its area: the height gathered so far, a
// thumbnail of the growing page, who scrolls, "Terminer" and "Annuler". It stands outside
// the area, so it is never in the grabbed pixels.
class BarreDefilement {
 public:
  enum class Choix { aucun, terminer, annuler };

  virtual ~BarreDefilement() = default;
  // Beside the area, given in the window system's logical pixels. `automatique`: whether
  // the engine can scroll the page here; where it cannot, the user scrolls.
  virtual void montrer(const QRect& zone, bool automatique) = 0;
  // A null thumbnail keeps the one shown.
  virtual void avancer(int hauteur, const QImage& apercu) = 0;
  // Whether the user scrolls the page rather than the engine, as the bar says now.
  virtual bool manuel() const = 0;
  // What the user asked for so far.
  virtual Choix choix() const = 0;
};

}  // namespace quillax
