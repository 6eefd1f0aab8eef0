#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QSizeF>
#include <functional>
#include <vector>

namespace quillax::annotations {

// Gaussian standard deviation of a blur radius, the usual conversion.
double sigmaDepuisRayon(double rayon);

// How far a blur of `sigma` reaches: the kernel's half-width, 3 sigma rounded up.
int porteeFlou(double sigma);

// Sampled Gaussian of `sigma` over -portee … +portee, summing to 1.
std::vector<float> noyauGaussien(double sigma);

// Separable Gaussian blur of the premultiplied pixels; beyond the edges, the edge pixels
// repeat. Same size as `image`, premultiplied ARGB32.
QImage flouGaussien(const QImage& image, double sigma);

// A rectangle of `taille` filled with `couleur` and blurred by `sigma`, on a transparent
// margin of porteeFlou(sigma) pixels on every side. A blurred rectangle is the product of
// two blurred edges, so it costs one pass over its pixels whatever the sigma.
QImage ombreRectangle(QSizeF taille, double sigma, QColor couleur);
// Only the pixels of that picture inside `fenetre` (in its pixels), the same values.
QImage ombreRectangle(QSizeF taille, double sigma, QColor couleur, const QRect& fenetre);

// What `dessiner` draws inside (0, 0, taille), blurred by `sigma` (a shape's mask blur), on a
// transparent margin of porteeFlou(sigma) pixels: draw it at the shape's corner less that
// margin.
QImage calqueFloute(QSizeF taille, double sigma, const std::function<void(QPainter&)>& dessiner);

}  // namespace quillax::annotations
