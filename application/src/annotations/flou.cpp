/*
 * Computes Gaussian blurs on the processor, for whole images, for layers drawn on demand and for
 * rectangular shadows. All of them take their kernel from noyauGaussien and its reach from
 * porteeFlou, so margins and kernel agree on how far a blur spreads. Images are blurred along rows
 * and then columns, which costs two short passes instead of one over a square of pixels. A
 * rectangle's shadow skips the image blur: it is the product of one blurred profile across and one
 * down.
 */
#include "annotations/flou.hpp"

#include <algorithm>
#include <cmath>

namespace quillax::annotations {

namespace {

// Coverage of the pixels [premier, premier + nombre) of a line of `taille` pixels by
// [debut, debut + longueur), blurred by `noyau`; nothing lies beyond the line's ends.
std::vector<float> profilFloute(int taille, double debut, double longueur,
                                const std::vector<float>& noyau, int premier, int nombre) {
  // The kernel has 2 × portee + 1 weights, so this index is also that of its central one.
  const int portee = static_cast<int>(noyau.size() / 2);
  const auto couverture = [&](int i) {
    // The share of pixel i that is covered, from 0 to 1. A span starting at 2 with length 3.5 ends
    // at 5.5: pixel 4 gives 1, pixel 5 gives 0.5, and pixel 6 a negative value raised to 0.
    return static_cast<float>(std::clamp(std::min(i + 1.0, debut + longueur) - std::max<double>(i, debut), 0.0, 1.0));
  };
  std::vector<float> profil(nombre, 0.0f);
  for (int i = premier; i < premier + nombre; ++i) {
    for (int k = -portee; k <= portee; ++k) {
      if (i + k >= 0 && i + k < taille) profil[i - premier] += noyau[k + portee] * couverture(i + k);
    }
  }
  return profil;
}

}  // namespace

// A radius of 10 gives 6.2735. Zero or less gives 0, which the functions below take as no blur.
double sigmaDepuisRayon(double rayon) { return rayon > 0 ? 0.57735 * rayon + 0.5 : 0; }

// A sigma of 2 reaches 6 pixels each way, hence a kernel of 13 weights.
int porteeFlou(double sigma) { return sigma > 0 ? static_cast<int>(std::ceil(3 * sigma)) : 0; }

std::vector<float> noyauGaussien(double sigma) {
  const int portee = porteeFlou(sigma);
  // A single weight of 1 leaves values as they are, and returning here avoids dividing by a zero
  // sigma below.
  if (portee == 0) return {1.0f};
  std::vector<double> poids;
  double somme = 0;
  for (int k = -portee; k <= portee; ++k) {
    poids.push_back(std::exp(-k * k / (2 * sigma * sigma)));
    somme += poids.back();
  }
  std::vector<float> noyau;
  // Dividing by the sum makes the weights add up to 1, so an even area keeps its value after the
  // blur.
  for (double p : poids) noyau.push_back(static_cast<float>(p / somme));
  return noyau;
}

QImage flouGaussien(const QImage& source, double sigma) {
  // Premultiplied channels keep the colour of transparent pixels from bleeding into their
  // neighbours. The source itself is left unchanged.
  QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
  const std::vector<float> noyau = noyauGaussien(sigma);
  const int portee = static_cast<int>(noyau.size() / 2);
  if (portee == 0 || image.isNull()) return image;
  const int largeur = image.width();
  const int hauteur = image.height();
  const std::size_t rangee = std::size_t(largeur) * 4;
  const float centre = noyau[portee];

  // Rows first, into floats; each row padded with its repeated edge pixels. The kernel is
  // symmetric, so each pair of taps shares one multiplication.
  std::vector<float> horizontal(rangee * hauteur);
  // The padding lets the loops below read `portee` pixels past either end without a bounds test,
  // even when the row is shorter than the kernel's reach.
  std::vector<float> bordee((std::size_t(largeur) + 2 * portee) * 4);
  for (int y = 0; y < hauteur; ++y) {
    const uchar* pixels = image.constScanLine(y);
    for (int x = -portee; x < largeur + portee; ++x) {
      const uchar* pixel = pixels + std::clamp(x, 0, largeur - 1) * 4;
      std::copy(pixel, pixel + 4, bordee.begin() + (x + portee) * 4);
    }
    float* sortie = horizontal.data() + rangee * y;
    const float* milieu = bordee.data() + portee * 4;
    for (std::size_t i = 0; i < rangee; ++i) sortie[i] = centre * milieu[i];
    for (int k = 1; k <= portee; ++k) {
      const float poids = noyau[portee + k];
      const float* gauche = milieu - k * 4;
      const float* droite = milieu + k * 4;
      for (std::size_t i = 0; i < rangee; ++i) sortie[i] += poids * (gauche[i] + droite[i]);
    }
  }

  // Then columns, a whole row at a time, the rows beyond the top and bottom repeating them.
  const auto ligne = [&](int y) {
    // Row -2 reads row 0, and a row past the last reads the last one.
    return horizontal.data() + rangee * std::clamp(y, 0, hauteur - 1);
  };
  std::vector<float> somme(rangee);
  for (int y = 0; y < hauteur; ++y) {
    const float* milieu = ligne(y);
    for (std::size_t i = 0; i < rangee; ++i) somme[i] = centre * milieu[i];
    for (int k = 1; k <= portee; ++k) {
      const float poids = noyau[portee + k];
      const float* dessus = ligne(y - k);
      const float* dessous = ligne(y + k);
      for (std::size_t i = 0; i < rangee; ++i) somme[i] += poids * (dessus[i] + dessous[i]);
    }
    // The result can overwrite the image row by row because this pass reads only from
    // `horizontal`.
    uchar* sortie = image.scanLine(y);
    for (std::size_t i = 0; i < rangee; ++i) {
      // Adding 0.5 rounds to the nearest value, and the cap stops a sum slightly too large from
      // wrapping round to a dark one.
      sortie[i] = static_cast<uchar>(std::min(somme[i] + 0.5f, 255.0f));
    }
  }
  return image;
}

QImage ombreRectangle(QSizeF taille, double sigma, QColor couleur) {
  const int marge = porteeFlou(sigma);
  const auto pixels = [&](double longueur) {
    // A length of 10.2 with a margin of 6 takes 11 + 12 = 23 pixels. The other overload works out
    // the same size and clips its window to it, so the two formulas must stay equal.
    return static_cast<int>(std::ceil(std::max(longueur, 0.0))) + 2 * marge;
  };
  return ombreRectangle(taille, sigma, couleur, QRect(0, 0, pixels(taille.width()), pixels(taille.height())));
}

QImage ombreRectangle(QSizeF taille, double sigma, QColor couleur, const QRect& fenetre) {
  const int marge = porteeFlou(sigma);
  const std::vector<float> noyau = noyauGaussien(sigma);
  const auto pixels = [&](double longueur) {
    return static_cast<int>(std::ceil(std::max(longueur, 0.0))) + 2 * marge;
  };
  // The window is given in pixels of the full shadow. The picture returned covers only the part
  // inside it, so its first pixel stands at the top left of `zone`, not always at that of
  // `fenetre`.
  const QRect zone = fenetre & QRect(0, 0, pixels(taille.width()), pixels(taille.height()));
  if (zone.isEmpty()) return {};
  // The rectangle starts at `marge`, which leaves room for the blur on both sides. Each profile is
  // computed once per column or row, not once per pixel.
  const std::vector<float> horizontal =
      profilFloute(pixels(taille.width()), marge, taille.width(), noyau, zone.left(), zone.width());
  const std::vector<float> vertical =
      profilFloute(pixels(taille.height()), marge, taille.height(), noyau, zone.top(), zone.height());
  QImage ombre(zone.size(), QImage::Format_ARGB32_Premultiplied);
  const float alpha = static_cast<float>(couleur.alphaF());
  const int rouge = couleur.red(), vert = couleur.green(), bleu = couleur.blue();
  for (int y = 0; y < ombre.height(); ++y) {
    auto* ligne = reinterpret_cast<QRgb*>(ombre.scanLine(y));
    for (int x = 0; x < ombre.width(); ++x) {
      // Every channel is scaled by this one factor, as the premultiplied format requires. An
      // opacity of 0.5 with coverages of 1 and 0.5 gives 0.25, stored as an alpha of 64.
      const float a = alpha * horizontal[x] * vertical[y];
      ligne[x] = qRgba(qRound(rouge * a), qRound(vert * a), qRound(bleu * a), qRound(255 * a));
    }
  }
  return ombre;
}

QImage calqueFloute(QSizeF taille, double sigma, const std::function<void(QPainter&)>& dessiner) {
  const int marge = porteeFlou(sigma);
  const QSize pixels(static_cast<int>(std::ceil(std::max(taille.width(), 0.0))) + 2 * marge,
                     static_cast<int>(std::ceil(std::max(taille.height(), 0.0))) + 2 * marge);
  if (pixels.isEmpty()) return {};
  QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter pinceau(&image);
  pinceau.setRenderHint(QPainter::Antialiasing);
  // The callback draws as if `taille` began at (0, 0), and the result is larger by `marge` on each
  // side, so it must be placed that much further left and up.
  pinceau.translate(marge, marge);
  dessiner(pinceau);
  // The drawing has to be finished before the blur reads the image.
  pinceau.end();
  return flouGaussien(image, sigma);
}

}  // namespace quillax::annotations
