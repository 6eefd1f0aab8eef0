#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>
#include <memory>
#include <optional>
#include <variant>

#include "moteur/modeles.hpp"

namespace quillax {

// A display's pixels that the engine wrote into a shared-memory file for the area selector.
// Opened and unlinked at once, so that no name outlives the hand-over; read once, after which
// nothing of it is held: no mapping, no descriptor.
class PixelsPartages {
 public:
  // Nothing when the file is gone, is not this user's alone, or is smaller than described;
  // the reason goes to the log.
  static std::shared_ptr<PixelsPartages> ouvrir(const DescriptionPixels& description);
  ~PixelsPartages();
  PixelsPartages(const PixelsPartages&) = delete;
  PixelsPartages& operator=(const PixelsPartages&) = delete;

  QSize taille() const { return QSize(description_.largeur, description_.hauteur); }
  // The picture, in a format the selector draws without conversion; the descriptor is closed.
  // Null when the file cannot be read in full.
  QImage lire();

 private:
  PixelsPartages(int fd, DescriptionPixels description) : fd_(fd), description_(std::move(description)) {}
  void fermer();

  int fd_;
  DescriptionPixels description_;
};

// What the area selector shows: the engine's shared pixels, or PNG bytes.
using ImageSelecteur = std::variant<QByteArray, std::shared_ptr<PixelsPartages>>;

}  // namespace quillax
