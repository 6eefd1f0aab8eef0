#pragma once

// Small images and measures on their pixels for the drawing tests.
#include <QColor>
#include <QImage>
#include <cmath>
#include <memory>
#include <random>

#include "annotations/annotation.hpp"

namespace quillax::annotations::essai {

inline QImage imageUnie(int largeur, int hauteur, QColor couleur = Qt::white) {
  QImage image(largeur, hauteur, QImage::Format_ARGB32_Premultiplied);
  image.fill(couleur);
  return image;
}

// Opaque pseudo-random pixels, the same at every run.
inline QImage imageBruitee(int largeur, int hauteur) {
  QImage image(largeur, hauteur, QImage::Format_ARGB32_Premultiplied);
  std::mt19937 hasard(7);
  for (int y = 0; y < hauteur; ++y) {
    for (int x = 0; x < largeur; ++x) image.setPixel(x, y, 0xFF000000u | (hasard() & 0xFFFFFFu));
  }
  return image;
}

// Black left of column `bord`, white from it on.
inline QImage imageBord(int largeur, int hauteur, int bord) {
  QImage image = imageUnie(largeur, hauteur, Qt::white);
  for (int y = 0; y < hauteur; ++y) {
    for (int x = 0; x < bord; ++x) image.setPixel(x, y, 0xFF000000u);
  }
  return image;
}

// What a Gaussian of `sigma` makes of that edge at the centre of pixel `x`.
inline double reponseAuBord(int x, int bord, double sigma) {
  return 255 * 0.5 * std::erfc(-((x + 0.5 - bord) / sigma) / std::sqrt(2.0));
}

template <class... Objets>
ListeAnnotations liste(std::unique_ptr<Objets>... objets) {
  ListeAnnotations annotations;
  (annotations.push_back(std::move(objets)), ...);
  return annotations;
}

// How far a pixel is from white, 0 … 1.
inline double encre(QRgb pixel) { return 1 - qGray(pixel) / 255.0; }

}  // namespace quillax::annotations::essai
