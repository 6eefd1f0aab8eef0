/*
 * Converts sRGB colours to CIELAB and back, passing through linear RGB and XYZ, and builds a
 * colour from a seed's hue with another chroma and lightness. The two small readers use only the
 * forward conversion. The builder takes its hue angle from there, then runs the backward
 * conversion, lowering the chroma by bisection until the result fits in sRGB. Nothing is stored
 * between calls.
 */
#include "apparence/tonalite.hpp"

#include <algorithm>
#include <array>
#include <cmath>

namespace quillax {

namespace {

using Triplet = std::array<double, 3>;

constexpr Triplet BLANC_D65{0.95047, 1.0, 1.08883};
constexpr double DELTA = 6.0 / 29.0;

double versLineaire(double c) { return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4); }
double versSrgb(double c) { return c <= 0.0031308 ? 12.92 * c : 1.055 * std::pow(c, 1 / 2.4) - 0.055; }
// A cube root above DELTA cubed and a straight line below it; both give 6/29 at the join, which is
// why fInverse switches branch at DELTA itself.
double f(double t) { return t > DELTA * DELTA * DELTA ? std::cbrt(t) : t / (3 * DELTA * DELTA) + 4.0 / 29.0; }
double fInverse(double t) { return t > DELTA ? t * t * t : 3 * DELTA * DELTA * (t - 4.0 / 29.0); }

Triplet lab(const QColor& couleur) {
  const double r = versLineaire(couleur.redF()), g = versLineaire(couleur.greenF()), b = versLineaire(couleur.blueF());
  const double x = (0.4124564 * r + 0.3575761 * g + 0.1804375 * b) / BLANC_D65[0];
  const double y = (0.2126729 * r + 0.7151522 * g + 0.0721750 * b) / BLANC_D65[1];
  const double z = (0.0193339 * r + 0.1191920 * g + 0.9503041 * b) / BLANC_D65[2];
  return {116 * f(y) - 16, 500 * (f(x) - f(y)), 200 * (f(y) - f(z))};
}

// Linear sRGB of a CIELAB colour, possibly outside [0, 1].
Triplet rgbLineaire(double l, double a, double b) {
  const double fy = (l + 16) / 116;
  const double x = BLANC_D65[0] * fInverse(fy + a / 500);
  const double y = BLANC_D65[1] * fInverse(fy);
  const double z = BLANC_D65[2] * fInverse(fy - b / 200);
  return {3.2404542 * x - 1.5371385 * y - 0.4985314 * z, -0.9692660 * x + 1.8760108 * y + 0.0415560 * z,
          0.0556434 * x - 0.2040259 * y + 1.0572252 * z};
}

// The small tolerance keeps rounding in the matrices from rejecting a colour that lies on the edge
// of the gamut.
bool dansLaGamme(const Triplet& rgb) {
  return std::all_of(rgb.begin(), rgb.end(), [](double c) { return c >= -1e-9 && c <= 1 + 1e-9; });
}

}  // namespace

double chromaDe(const QColor& couleur) {
  const Triplet l = lab(couleur);
  return std::hypot(l[1], l[2]);
}

double tonDe(const QColor& couleur) { return lab(couleur)[0]; }

QColor couleurTonale(const QColor& graine, double chroma, double ton) {
  const Triplet source = lab(graine);
  // A black seed has a and b at zero, so the angle is 0 and a requested chroma goes along the
  // positive a axis.
  const double teinte = std::atan2(source[2], source[1]);
  const double l = std::clamp(ton, 0.0, 100.0);
  auto rgbPour = [&](double c) { return rgbLineaire(l, c * std::cos(teinte), c * std::sin(teinte)); };
  double bas = 0, haut = std::max(chroma, 0.0);
  if (!dansLaGamme(rgbPour(haut))) {
    // Each pass halves the interval: bas moves only to chromas that fit, haut to ones that don't.
    // From a chroma of 100, 30 passes leave a gap under 0.000001. If no tried chroma fits, bas
    // stays 0 and the result is a grey of the requested lightness.
    for (int i = 0; i < 30; ++i) {
      const double milieu = (bas + haut) / 2;
      (dansLaGamme(rgbPour(milieu)) ? bas : haut) = milieu;
    }
    haut = bas;
  }
  const Triplet rgb = rgbPour(haut);
  // The first clamp removes the excess that the gamut test tolerates, the second any rounding
  // added by the encoding, so fromRgbF gets values from 0 to 1.
  auto canal = [](double c) { return std::clamp(versSrgb(std::clamp(c, 0.0, 1.0)), 0.0, 1.0); };
  return QColor::fromRgbF(static_cast<float>(canal(rgb[0])), static_cast<float>(canal(rgb[1])),
                          static_cast<float>(canal(rgb[2])));
}

}  // namespace quillax
