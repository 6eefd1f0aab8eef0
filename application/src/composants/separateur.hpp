#pragma once

#include <QWidget>

namespace quillax {

// A divider: one pixel of the text colour at 10 % opacity, with no space around it.
class Separateur : public QWidget {
 public:
  explicit Separateur(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};

}  // namespace quillax
