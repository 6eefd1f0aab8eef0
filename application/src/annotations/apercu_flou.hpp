#pragma once

#include <QImage>
#include <QPainter>
#include <QRectF>
#include <vector>

namespace quillax::annotations {

// A cheap stand-in for a blur mask whose exact blur is not made yet (while it is being drawn
// or moved, or just after loading): the same zone blurred on a copy of the image reduced
// enough that the blur there spans a few pixels, so its cost does not grow with the mask.
class ApercuFlou {
 public:
  ApercuFlou() = default;
  // Makes the reduced copies, halving each time: worth doing off the interface thread.
  explicit ApercuFlou(const QImage& image);

  bool vide() const { return niveaux_.empty(); }
  // The smallest reduced copy at least `taille` in both directions, or nothing.
  QImage reduiteAuMoins(QSize taille) const;
  // On a surface in image pixels, inside `rect` (normalised), a blur of `sigma`.
  void peindre(QPainter& canvas, const QRectF& rect, double sigma) const;

 private:
  // niveaux_[i] is the image reduced 2^(i+1) times.
  std::vector<QImage> niveaux_;
  QSize taille_;
};

}  // namespace quillax::annotations
