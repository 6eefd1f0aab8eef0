#pragma once

#include <QImage>
#include <QRect>

namespace quillax {

// The small bar a scrolling capture shows next to its area: the height gathered so far, a
// thumbnail of the growing page, "Terminer" and "Annuler". It stands outside the area, so it
// is never in the grabbed pixels.
class BarreDefilement {
 public:
  enum class Choix { aucun, terminer, annuler };

  virtual ~BarreDefilement() = default;
  // Beside the area, given in the window system's logical pixels.
  virtual void montrer(const QRect& zone) = 0;
  virtual void avancer(int hauteur, const QImage& apercu) = 0;
  // What the user asked for so far.
  virtual Choix choix() const = 0;
};

}  // namespace quillax
