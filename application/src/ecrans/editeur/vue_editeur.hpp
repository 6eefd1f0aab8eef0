#pragma once

#include <QPointF>
#include <QSizeF>

namespace quillax {

// How the editor shows its image in the drawing region: the scale in screen pixels per image
// pixel and where the image's top-left corner lies, fitted by default, zoomed about a point and
// panned on demand. An axis on which the image is smaller than the region keeps it centred; on
// an axis where it is larger, the image always covers the region.
class VueEditeur {
 public:
  static constexpr double ECHELLE_MAX = 32;
  // One wheel notch, one Ctrl+plus.
  static constexpr double PAS_ZOOM = 1.25;

  // The screen pixels per image pixel that fit the image in the region: the width fitted up to
  // 4 times, then the height.
  static double _echelleAjustee(QSizeF zone, QSizeF image);

  // A new region size or image: fitted again unless zoomed.
  void disposer(QSizeF zone, QSizeF image);
  void ajuster();
  // Scale `echelle`, the image point under `autour` (region coordinates) kept where it is;
  // within [the smaller of the fitted scale and 1, ECHELLE_MAX].
  void zoomerA(double echelle, QPointF autour);
  void zoomer(double facteur, QPointF autour) { zoomerA(echelle_ * facteur, autour); }
  // Moves the image by `ecart` screen pixels, as far as it still covers the region.
  void deplacer(QPointF ecart);
  // Brings the image point `point` to the region's centre, as far as the image still covers it.
  void centrerSur(QPointF point);

  double echelle() const { return echelle_; }
  QPointF origine() const { return origine_; }
  bool ajustee() const { return ajustee_; }
  QSizeF zone() const { return zone_; }
  // Whether the image passes the region's edges, so that there is somewhere to pan to.
  bool debordante() const;
  // A region point in image pixels, and back.
  QPointF versImage(QPointF p) const { return (p - origine_) / echelle_; }
  QPointF versRegion(QPointF p) const { return origine_ + p * echelle_; }

 private:
  void _borner();

  QSizeF zone_;
  QSizeF image_;
  double echelle_ = 1;
  QPointF origine_;
  bool ajustee_ = true;
};

}  // namespace quillax
