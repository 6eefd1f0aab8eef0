#pragma once

#include <QImage>
#include <QPainter>

#include "annotations/annotation.hpp"

namespace quillax::annotations {

// Draws one object on a surface in image pixels, leaving the painter's state as it was.
void peindreAnnotation(QPainter& canvas, const Annotation& annotation, const Sources& sources);
void peindreAnnotation(QPainter& canvas, const Annotation& annotation, const QImage& image,
                       const QImage& imagePixelisee);

// Draws `annotations` in list order on a surface in image pixels. Masks read `image`;
// `imagePixelisee` may be null, pixelation masks are then blurred instead.
void peindreAnnotations(QPainter& canvas, const ListeAnnotations& annotations, const QImage& image,
                        const QImage& imagePixelisee);

// The reduced copy that pixelation masks draw from, one pixel per 16 × 16 cell (rounded up,
// at least 1 × 1). Made once per loaded image.
QImage creerImagePixelisee(const QImage& image);

// `image` with every object drawn over it, at exactly its width and height.
QImage aplatir(const QImage& image, const ListeAnnotations& annotations,
               const QImage& imagePixelisee);

}  // namespace quillax::annotations
