/*
 * Paints one editor frame from back to front: shadow, image, finished objects, the object being
 * drawn, selection dashes, crop shade. The painter starts in screen pixels, where the shadow and a
 * pre-scaled image are drawn, then is scaled so that the rest works in image pixels. That order
 * matters, since each step relies on the units in force when it runs. The shadow is either kept
 * per size or computed for the visible window alone.
 */
#include "annotations/peintre_editeur.hpp"

#include <QPainterPath>
#include <QPen>
#include <QPolygonF>
#include <algorithm>
#include <cmath>

#include "annotations/cache_images.hpp"
#include "annotations/flou.hpp"
#include "annotations/rendu.hpp"

namespace quillax::annotations {

namespace {

// One or two sizes of canvas area at a time: while the window is resized, and between zooms.
constexpr qsizetype octetsOmbres = 32 * 1024 * 1024;

struct CleOmbre {
  QSizeF taille;
  double sigma;
  bool operator==(const CleOmbre&) const = default;
};

// The image's shadow, drawn in screen pixels (before the view's scale): sigma 14 and 6 down.
// Made once per on-screen image size.
void _peindreOmbreImage(QPainter& canvas, QSizeF tailleEcran, bool decoupee) {
  static CacheImages<CleOmbre> cache(octetsOmbres);
  // The shadow is computed in device pixels and then tagged with this ratio, so that it is drawn
  // at its screen size but at full sharpness.
  const qreal ratio = canvas.device()->devicePixelRatioF();
  const double sigma = 14 * ratio;
  if (decoupee) {
    const int portee = porteeFlou(sigma);
    // The picture's margin back in screen pixels: at ratio 2, sigma is 28 and the reach 84, which
    // makes 42.
    const double marge = portee / ratio;
    const QPointF coin(-marge, 6 - marge);
    const QSizeF taille = tailleEcran * ratio;
    const QRect entiere(0, 0, static_cast<int>(std::ceil(taille.width())) + 2 * portee,
                        static_cast<int>(std::ceil(taille.height())) + 2 * portee);
    // The clip relative to the picture's corner. The painter must have a clip set: without one Qt
    // reports an empty rectangle, not the whole surface.
    const QRectF clip = canvas.clipBoundingRect().translated(-coin);
    const QRect fenetre = QRectF(clip.topLeft() * ratio, clip.size() * ratio).toAlignedRect() & entiere;
    if (fenetre.isEmpty()) return;
    QImage morceau = ombreRectangle(taille, sigma, QColor::fromRgbF(0, 0, 0, 0.18f), fenetre);
    morceau.setDevicePixelRatio(ratio);
    // The window's corner is in device pixels, hence the division before adding it to a screen
    // position.
    canvas.drawImage(coin + QPointF(fenetre.topLeft()) / ratio, morceau);
    return;
  }
  const QImage ombre = cache.obtenir({tailleEcran * ratio, sigma}, [&] {
    QImage image = ombreRectangle(tailleEcran * ratio, sigma, QColor::fromRgbF(0, 0, 0, 0.18f));
    image.setDevicePixelRatio(ratio);
    return image;
  });
  const double marge = porteeFlou(sigma) / ratio;
  canvas.drawImage(QPointF(-marge, 6 - marge), ombre);
}

// Point at distance `s` along the outline, `distances` holding the running length at each corner.
// The search stops at the last side, so the full perimeter gives the end point.
QPointF _pointDuContour(const QPointF (&coins)[5], const double (&distances)[5], double s) {
  int cote = 0;
  while (cote < 3 && distances[cote + 1] <= s) ++cote;
  const double longueur = distances[cote + 1] - distances[cote];
  // For a 100 × 50 rectangle the distances are 0, 100, 150, 250, 300; s = 120 falls on the second
  // side with t = 0.4, 20 below the top-right corner. A side of no length gives 0 instead of
  // dividing by zero.
  const double t = longueur > 0 ? (s - distances[cote]) / longueur : 0;
  return coins[cote] + (coins[cote + 1] - coins[cote]) * t;
}

// Pieces of `tiret` along `rect`'s outline, from its top-left corner clockwise, one every
// 2 × `tiret`; the last one is cut at the outline's end.
void _tirets(QPainter& canvas, const QRectF& rect, const QPen& paint, double tiret) {
  const QPointF coins[5] = {rect.topLeft(), rect.topRight(), rect.bottomRight(), rect.bottomLeft(),
                            rect.topLeft()};
  double distances[5] = {0};
  for (int i = 1; i < 5; ++i) {
    const QPointF cote = coins[i] - coins[i - 1];
    distances[i] = distances[i - 1] + std::hypot(cote.x(), cote.y());
  }
  // A step of zero would never advance the loop below; written this way, the test rejects NaN too.
  if (!(tiret > 0)) return;
  canvas.setPen(paint);
  canvas.setBrush(Qt::NoBrush);
  for (double debut = 0; debut < distances[4]; debut += 2 * tiret) {
    const double fin = std::min(debut + tiret, distances[4]);
    QPolygonF morceau{_pointDuContour(coins, distances, debut)};
    for (int i = 1; i < 4; ++i) {
      // Corners strictly inside a piece are added so that it bends round them: with a dash of 6 on
      // a side of 100, the piece from 96 to 102 turns at 100.
      if (distances[i] > debut && distances[i] < fin) morceau << coins[i];
    }
    morceau << _pointDuContour(coins, distances, fin);
    canvas.drawPolyline(morceau);
  }
}

}  // namespace

void _PeintreEditeur::_peindreObjet(QPainter& canvas, const Annotation& objet, bool memoriser) const {
  peindreAnnotation(canvas, objet, Sources{image, imagePixelisee, apercu, flousManquants, memoriser});
}

void _PeintreEditeur::paint(QPainter& canvas) const {
  const QRectF cadre(QPointF(), QSizeF(image.size()));
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  // The background is already on the surface, but the same translation and scale are still needed
  // for what follows.
  if (sansFond) {
    canvas.translate(origine);
    canvas.scale(echelle, echelle);
  } else {
    canvas.translate(origine);
    if (!sansOmbre) _peindreOmbreImage(canvas, cadre.size() * echelle, ombreDecoupee);
    if (!imageEcran.isNull()) {
      // Drawn before the scale because this picture already has the view's size.
      canvas.drawImage(placeEcran.isNull() ? QRectF(QPointF(), cadre.size() * echelle) : placeEcran, imageEcran);
      canvas.scale(echelle, echelle);
    } else {
      canvas.scale(echelle, echelle);
      canvas.drawImage(0, 0, image);
    }
    for (const auto& objet : annotations) _peindreObjet(canvas, *objet, objet.get() != sansCopie);
  }
  // Not memorised, like the object in `sansCopie`.
  if (enCours) _peindreObjet(canvas, *enCours, false);

  if (selection) {
    // At a scale of 0.5 this is 12 image pixels, 6 on screen.
    const double marge = 6 / echelle;
    _tirets(canvas, selection->bornes().adjusted(-marge, -marge, marge, marge),
            QPen(couleurSelection, 1.4 / echelle, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin),
            6 / echelle);
  }

  // A crop under 2 image pixels either way is not shown; the sizes are compared without sign
  // because the rectangle may not be normalised yet.
  if (recadrage && std::abs(recadrage->width()) >= 2 && std::abs(recadrage->height()) >= 2) {
    const QRectF garde = _normaliser(*recadrage);
    QPainterPath dehors;
    // The kept area lies inside both rectangles, so the odd-even rule leaves it out of the shade.
    dehors.setFillRule(Qt::OddEvenFill);
    dehors.addRect(cadre);
    dehors.addRect(garde);
    canvas.fillPath(dehors, QColor::fromRgbF(0, 0, 0, 0.45f));
    canvas.setPen(QPen(Qt::white, 1.5 / echelle, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin));
    canvas.setBrush(Qt::NoBrush);
    canvas.drawRect(garde);
  }
  canvas.restore();
}

}  // namespace quillax::annotations
