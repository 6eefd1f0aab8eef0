#pragma once

#include <QLabel>

namespace quillax {

// A message on a faintly tinted background with a red stripe along its left edge.
class BlocMessage : public QLabel {
 public:
  explicit BlocMessage(QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};

}  // namespace quillax
