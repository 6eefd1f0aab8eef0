/*
 * Keeps a scale and an origin that together map image pixels to the region. Zooming, panning and
 * centring set a wished origin, then _borner corrects each axis on its own. ajustee_ decides
 * whether a resize fits the image again or only corrects the origin.
 */
#include "ecrans/editeur/vue_editeur.hpp"

#include <algorithm>

namespace quillax {

namespace {

// One axis: centred when the image is smaller than the region, else covering it.
double borne(double origine, double region, double image) {
  if (image <= region) return (region - image) / 2;
  // An image of 1000 in a region of 800 may start between -200 and 0. The return above keeps the
  // lower bound from passing the upper one.
  return std::clamp(origine, region - image, 0.0);
}

}  // namespace

double VueEditeur::_echelleAjustee(QSizeF zone, QSizeF image) {
  if (image.isEmpty()) return 1;
  double echelle = std::clamp(zone.width() / image.width(), 0.01, 4.0);
  // A 1000 by 2000 image in an 800 by 600 region gets 0.8 from the width, is then 1600 high, and
  // ends at 0.3.
  if (image.height() * echelle > zone.height()) echelle = zone.height() / image.height();
  return echelle;
}

void VueEditeur::disposer(QSizeF zone, QSizeF image) {
  const bool autreImage = image != image_;
  zone_ = zone;
  image_ = image;
  if (ajustee_ || autreImage) {
    ajuster();
    return;
  }
  _borner();
}

void VueEditeur::ajuster() {
  ajustee_ = true;
  echelle_ = _echelleAjustee(zone_, image_);
  origine_ = QPointF((zone_.width() - image_.width() * echelle_) / 2, (zone_.height() - image_.height() * echelle_) / 2);
}

void VueEditeur::zoomerA(double echelle, QPointF autour) {
  const double minimum = std::min(_echelleAjustee(zone_, image_), 1.0);
  const double nouvelle = std::clamp(echelle, minimum, ECHELLE_MAX);
  // Read with the old scale and origin, so before either changes.
  const QPointF point = versImage(autour);
  echelle_ = nouvelle;
  origine_ = autour - point * echelle_;
  ajustee_ = false;
  _borner();
}

void VueEditeur::deplacer(QPointF ecart) {
  origine_ += ecart;
  _borner();
}

void VueEditeur::centrerSur(QPointF point) {
  origine_ = QPointF(zone_.width() / 2, zone_.height() / 2) - point * echelle_;
  _borner();
}

bool VueEditeur::debordante() const {
  // The margin keeps rounding in the product from making a fitted image count as overflowing.
  return image_.width() * echelle_ > zone_.width() + 1e-6 || image_.height() * echelle_ > zone_.height() + 1e-6;
}

void VueEditeur::_borner() {
  origine_ = QPointF(borne(origine_.x(), zone_.width(), image_.width() * echelle_),
                     borne(origine_.y(), zone_.height(), image_.height() * echelle_));
}

}  // namespace quillax
