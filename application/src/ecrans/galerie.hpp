#pragma once

#include <QWidget>

#include "contexte.hpp"

namespace quillax {

// The gallery's frame: its title bar, the capture buttons, and the area where the library
// is listed.
class EcranGalerie : public QWidget {
 public:
  explicit EcranGalerie(Contexte contexte, QWidget* parent = nullptr);
};

}  // namespace quillax
