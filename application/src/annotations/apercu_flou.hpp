#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>

namespace quillax::annotations {

// A cheap stand-in for a blur mask whose exact blur is not made yet (while it is being drawn
// or moved, or just after loading): the same zone blurred on the image reduced enough that
// the blur there spans a few pixels. Only the mask's zone is reduced, when it is drawn: a
// picture with no mask costs nothing more than the image it shares.
class ApercuFlou {
 public:
  ApercuFlou() = default;
  explicit ApercuFlou(const QImage& image);

  bool vide() const { return niveaux_ == 0; }
  // On a surface in image pixels, inside `rect` (normalised), a blur of `sigma`.
  void peindre(QPainter& canvas, const QRectF& rect, double sigma) const;

 private:
  QImage image_;
  // How many times the image can be halved: the reduction 2^(i+1) is level i.
  int niveaux_ = 0;
};

// The smallest of `image` halved 1, 2, 3… times (each pixel the mean of a 2 × 2 block) that
// is at least `taille` in both directions, or nothing when even one halving is smaller.
QImage reduiteAuMoins(const QImage& image, QSize taille);

}  // namespace quillax::annotations
