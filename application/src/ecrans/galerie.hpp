#pragma once

#include <QWidget>

namespace quillax {

// The gallery's frame: its title bar over the area where the library is listed.
class EcranGalerie : public QWidget {
 public:
  explicit EcranGalerie(QWidget* parent = nullptr);
};

}  // namespace quillax
