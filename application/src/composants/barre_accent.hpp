#pragma once

#include <QWidget>

namespace quillax {

// A short bar in the theme's primary colour, under a heading.
class BarreAccent : public QWidget {
 public:
  BarreAccent(int largeur, int hauteur, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
};

}  // namespace quillax
