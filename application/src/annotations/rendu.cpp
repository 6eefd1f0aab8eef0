/*
 * Renders annotations over an image, for the view or into a flattened copy, and prepares the
 * reduced picture that pixelation masks enlarge. Objects are painted in list order, so later ones
 * cover earlier ones, while masks are given the untouched source image and not the surface being
 * painted.
 */
#include "annotations/rendu.hpp"

#include <algorithm>

#include "annotations/masque.hpp"

namespace quillax::annotations {

void peindreAnnotation(QPainter& canvas, const Annotation& annotation, const Sources& sources) {
  // Objects change pens, brushes and blend modes freely; saving here keeps one from affecting the
  // next.
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  annotation.peindre(canvas, sources);
  canvas.restore();
}

void peindreAnnotation(QPainter& canvas, const Annotation& annotation, const QImage& image,
                       const QImage& imagePixelisee) {
  peindreAnnotation(canvas, annotation, Sources{image, imagePixelisee});
}

void peindreAnnotations(QPainter& canvas, const ListeAnnotations& annotations, const QImage& image,
                        const QImage& imagePixelisee) {
  for (const auto& annotation : annotations) {
    peindreAnnotation(canvas, *annotation, image, imagePixelisee);
  }
}

QImage creerImagePixelisee(const QImage& image) {
  if (image.isNull()) return {};
  const auto cellules = [](int pixels) {
    // Rounds up so that a partial cell counts: 33 pixels give 48 / 16 = 3 cells.
    return std::max(1, (pixels + cellulePixelisation - 1) / cellulePixelisation);
  };
  QImage reduite(cellules(image.width()), cellules(image.height()),
                 QImage::Format_ARGB32_Premultiplied);
  reduite.fill(Qt::transparent);
  QPainter canvas(&reduite);
  canvas.setRenderHint(QPainter::SmoothPixmapTransform);
  canvas.scale(double(reduite.width()) / image.width(), double(reduite.height()) / image.height());
  canvas.drawImage(0, 0, image);
  return reduite;
}

QImage aplatir(const QImage& image, const ListeAnnotations& annotations,
               const QImage& imagePixelisee) {
  if (image.isNull()) return {};
  QImage plate(image.size(), QImage::Format_ARGB32_Premultiplied);
  // A new QImage holds undefined pixels, which would show through a translucent image.
  plate.fill(Qt::transparent);
  QPainter canvas(&plate);
  canvas.drawImage(0, 0, image);
  peindreAnnotations(canvas, annotations, image, imagePixelisee);
  return plate;
}

}  // namespace quillax::annotations
