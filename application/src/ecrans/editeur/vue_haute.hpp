#pragma once

#include <QScrollArea>
#include <QSize>

namespace quillax {

class CanvasEditeur;

// Where the editor's canvas sits. A capture taller than three screens (a scrolling capture)
// is shown at the view's width and scrolled from its top, instead of shrunk to a strip that
// fits the height; any other capture fills the view, without scroll bars.
class VueHaute : public QScrollArea {
  Q_OBJECT

 public:
  explicit VueHaute(CanvasEditeur* canvas, QWidget* parent = nullptr);

  // The capture's size in pixels, once it is known; `ecran`: the screen's height in pixels.
  void definirImage(QSize image, int ecran);
  bool haute() const { return haute_; }

  // Whether an image of `image` is shown as a tall page on a screen `ecran` pixels high.
  static bool pageHaute(QSize image, int ecran);

  // The canvas's height that shows an image of `image` at the width `largeur`.
  static int hauteurCanvas(QSize image, int largeur);

 protected:
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void _ajuster();

  CanvasEditeur* canvas_;
  QSize image_;
  bool haute_ = false;
};

}  // namespace quillax
