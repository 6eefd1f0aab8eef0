/*
 * Works out where the parts of an area selector's frame go, paints them, and finds which pixels
 * change between two frames. The picture is fitted and centred on the surface, and points convert
 * both ways between surface coordinates and picture pixels. `paint` lays down the shaded picture,
 * blitted from prepared copies or scaled on the spot, then the outlines or crosshair, the
 * instruction and the magnifier. `dessus` measures those overlays with the same helpers that place
 * them, and `_aRepeindre` combines it for two frames. An overlay changed in `paint` must change in
 * `dessus` too, or stale pixels stay on screen.
 */
#include "ecrans/selecteur_zone/peintre_selecteur.hpp"

#include <QFontMetricsF>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "apparence/theme.hpp"
#include "ecrans/selecteur_zone/ajustement_zone.hpp"
#include "noyau/image_fraiche.hpp"

namespace quillax {

namespace {

constexpr double TAILLE_CONSIGNE = 14;
constexpr double MARGE_CONSIGNE_X = 14;
constexpr double MARGE_CONSIGNE_Y = 7;
constexpr double HAUT_CONSIGNE = 18;
constexpr double RAYON_CONSIGNE = 20;
constexpr int TAILLE_ETIQUETTE = 12;
// Both gaps run from the selection to the text, not to its plate, which reaches 3 further: 5
// remain visible below the selection's edge, 9 above it.
constexpr double ECART_ETIQUETTE_DESSOUS = 8;
constexpr double ECART_ETIQUETTE_DESSUS = 12;
constexpr double RAYON_ETIQUETTE = 4;
constexpr double TRAIT_BLANC = 1.4;
constexpr double TRAIT_BLEU = 1.2;
constexpr double ECART_BLEU = 1.4;
// Room left around what is drawn with anti-aliased edges when it is painted again.
constexpr int MARGE_REPEINTE = 3;

constexpr double TRAIT_FENETRE = 3;

// The band of an outline `largeur` wide centred on `rect`'s edge, padded for repainting.
QRegion bandeContour(QRectF rect, double largeur) {
  const double d = largeur / 2 + MARGE_REPEINTE;
  QRegion bande(rect.adjusted(-d, -d, d, d).toAlignedRect());
  const QRectF dedans = rect.adjusted(d, d, -d, -d);
  // The hole is cut only when something is left inside; a small rectangle is repainted whole.
  if (dedans.width() > 0 && dedans.height() > 0) bande -= QRegion(dedans.toRect());
  return bande;
}

// 15 cells of 8 make a square of 120 logical pixels; the text below brings the box to 158 high.
constexpr double COTE_LOUPE = CELLULES_LOUPE * GROSSISSEMENT_LOUPE;
constexpr double ECART_LOUPE = 22;
constexpr double HAUTEUR_TEXTE_LOUPE = 38;
constexpr int TAILLE_TEXTE_LOUPE = 11;

QFont policeConsigne() { return policeInterface(static_cast<int>(TAILLE_CONSIGNE)); }
QFont policeEtiquette() { return policeMono(TAILLE_ETIQUETTE, QFont::DemiBold); }

// The height is the font's, not that of the letters present, so a plate keeps its height whatever
// the text says.
QSizeF tailleTexte(const QFont& police, const QString& texte) {
  const QFontMetricsF mesure(police);
  return {mesure.horizontalAdvance(texte), mesure.height()};
}

// Rounds outwards before adding the margin: an extent from 10.2 to 20.5 becomes 10 to 21, then 7
// to 24 with a margin of 3.
QRect couvrant(QRectF rect, int marge) { return rect.toAlignedRect().adjusted(-marge, -marge, marge, marge); }

bool entier(qreal valeur) { return std::abs(valeur - std::round(valeur)) < 1e-6; }

// The outline of `rect`, `largeur` wide on its edge, square-cornered: four bands that do not
// overlap (a stroked path of a whole-surface rectangle costs milliseconds to rasterise).
void _contour(QPainter& canvas, QRectF rect, double largeur, const QColor& couleur) {
  const double d = largeur / 2;
  const QRectF dehors = rect.adjusted(-d, -d, d, d);
  canvas.fillRect(QRectF(dehors.left(), dehors.top(), dehors.width(), largeur), couleur);
  canvas.fillRect(QRectF(dehors.left(), dehors.bottom() - largeur, dehors.width(), largeur), couleur);
  const double hauteur = dehors.height() - 2 * largeur;
  // When `rect` is no higher than the line is wide, the top and bottom bands already cover the
  // full height.
  if (hauteur <= 0) return;
  // The sides start under the top band and stop above the bottom one: a translucent colour blended
  // twice would show darker or lighter corners.
  canvas.fillRect(QRectF(dehors.left(), dehors.top() + largeur, largeur, hauteur), couleur);
  canvas.fillRect(QRectF(dehors.right() - largeur, dehors.top() + largeur, largeur, hauteur), couleur);
}

}  // namespace

// Tries the width first, then falls back on the height. A 1000 × 1000 picture on a 1920 × 1080
// surface gives 1.92, which would be 1920 high, so the scale becomes 1.08.
double _echelle(QSizeF surface, QSizeF image) {
  double echelle = surface.width() / image.width();
  if (image.height() * echelle > surface.height()) echelle = surface.height() / image.height();
  return echelle;
}

// One of the two coordinates is zero, up to rounding, since the fitted picture fills one
// dimension. In the example above, 1080 of the 1920 are used and the origin is (420, 0).
QPointF _origine(QSizeF surface, QSizeF image, double echelle) {
  return {(surface.width() - image.width() * echelle) / 2, (surface.height() - image.height() * echelle) / 2};
}

// With that same picture, the surface point (960, 540) gives (500, 500), while x = 100, in the
// left band, is brought back to 0.
QPointF versImage(QPointF point, QSizeF surface, QSizeF image) {
  const double echelle = _echelle(surface, image);
  const QPointF origine = _origine(surface, image, echelle);
  return {std::clamp((point.x() - origine.x()) / echelle, 0.0, image.width()),
          std::clamp((point.y() - origine.y()) / echelle, 0.0, image.height())};
}

QPointF versVue(QPointF point, QSizeF surface, QSizeF image) {
  const double echelle = _echelle(surface, image);
  return _origine(surface, image, echelle) + point * echelle;
}

// `versImage` may return the width or height itself, which is one past the last pixel, hence the
// second clamp. The inner `max` keeps the upper bound from dropping below the lower one, which
// `std::clamp` does not allow.
QPoint _pixelSous(QPointF point, QSizeF surface, QSizeF image) {
  const QPointF p = versImage(point, surface, image);
  return {std::clamp(static_cast<int>(std::floor(p.x())), 0, std::max(0, static_cast<int>(image.width()) - 1)),
          std::clamp(static_cast<int>(std::floor(p.y())), 0, std::max(0, static_cast<int>(image.height()) - 1))};
}

// Building a QColor from a QRgb ignores its alpha, so a translucent pixel is written as if opaque.
QString _texteCouleur(QRgb couleur) { return QColor(couleur).name(QColor::HexRgb).toUpper(); }

// Each axis flips on its own. On a 1920 × 1080 surface with the pointer at (1850, 1000), 1872 +
// 120 passes 1916 and x becomes 1708; 1022 + 158 passes 1076 and y becomes 820.
QRectF _boiteLoupe(QPointF pointeur, QSizeF surface) {
  const QSizeF taille(COTE_LOUPE, COTE_LOUPE + HAUTEUR_TEXTE_LOUPE);
  double x = pointeur.x() + ECART_LOUPE;
  double y = pointeur.y() + ECART_LOUPE;
  if (x + taille.width() > surface.width() - 4) x = pointeur.x() - ECART_LOUPE - taille.width();
  if (y + taille.height() > surface.height() - 4) y = pointeur.y() - ECART_LOUPE - taille.height();
  // After a flip on a small surface the box could start before the left or top edge; it is held 4
  // inside, even if it then covers the pointer.
  return {QPointF(std::max(4.0, x), std::max(4.0, y)), taille};
}

// The points may come in either order. Two equal points still give a selection, of zero size, so a
// mere press already counts as one and hides the crosshair.
std::optional<QRectF> _selection(std::optional<QPointF> debut, std::optional<QPointF> fin) {
  if (!debut || !fin) return std::nullopt;
  return QRectF(QPointF(std::min(debut->x(), fin->x()), std::min(debut->y(), fin->y())),
                QPointF(std::max(debut->x(), fin->x()), std::max(debut->y(), fin->y())));
}

std::optional<QRectF> _zoneImage(QSizeF surface, std::optional<QSizeF> image, std::optional<QPointF> debut,
                                 std::optional<QPointF> fin) {
  // The corners are clamped to the picture before the rectangle is formed: a drag begun in a black
  // band starts at the picture's edge, and one wholly inside a side band has no width.
  if (!image || !debut || !fin) return std::nullopt;
  return _selection(versImage(*debut, surface, *image), versImage(*fin, surface, *image));
}

// Measured in picture pixels, so the smallest drag on screen depends on the scale: at 0.5, two
// logical pixels are enough.
bool _zoneSuffisante(const std::optional<QRectF>& zone) {
  return zone && zone->width() >= COTE_MIN_ZONE && zone->height() >= COTE_MIN_ZONE;
}

QString _texteEtiquette(QRectF zone) {
  return QStringLiteral("%1 x %2").arg(std::lround(zone.width())).arg(std::lround(zone.height()));
}

QPointF _placeEtiquette(QRectF selection, QSizeF texte, QSizeF surface) {
  double x = selection.left();
  double y = selection.bottom() + ECART_ETIQUETTE_DESSOUS;
  // A selection covering the whole surface has no room above either: with its top at 0 this is
  // negative, and the clamp below puts the label inside the selection.
  if (y + texte.height() > surface.height()) y = selection.top() - texte.height() - ECART_ETIQUETTE_DESSUS;
  // Clamped in this order: the lower bound wins on a surface too small for the text.
  x = std::max(4.0, std::min(x, surface.width() - texte.width() - 16));
  // The plate overhangs the text by 6 at the sides and 3 below, so margins of 16 and 10 leave it
  // 10 from the right edge and 7 from the bottom.
  y = std::max(4.0, std::min(y, surface.height() - texte.height() - 10));
  return {x, y};
}

QRectF _plaqueEtiquette(QPointF place, QSizeF texte) {
  return {place.x() - 6, place.y() - 3, texte.width() + 12, texte.height() + 6};
}

QRectF _plaqueConsigne(QSizeF texte, QSizeF surface) {
  return {(surface.width() - texte.width()) / 2 - MARGE_CONSIGNE_X, HAUT_CONSIGNE, texte.width() + 2 * MARGE_CONSIGNE_X,
          texte.height() + 2 * MARGE_CONSIGNE_Y};
}

// An origin of 10.25 logical pixels at ratio 1.5 is 15.375 device pixels: `coin` gets 15 and
// `phase` 0.375.
PlacementAppareil _placementAppareil(QSizeF surface, QSizeF image, qreal ratio) {
  const double echelle = _echelle(surface, image);
  const QPointF origine = _origine(surface, image, echelle) * ratio;
  // Within a millionth of a pixel, a whole pixel: no resampling for a rounding error.
  const auto plancher = [](double v) { return static_cast<int>(std::floor(v + 1e-6)); };
  const QPoint coin(plancher(origine.x()), plancher(origine.y()));
  QPointF phase = origine - QPointF(coin);
  // The tolerant floor can go just past the origin: 14.9999999 gives 15 and a slightly negative
  // phase. Zero is restored here so that `preparer` can recognise a picture that needs no
  // resampling.
  if (phase.x() < 1e-6) phase.setX(0);
  if (phase.y() < 1e-6) phase.setY(0);
  return {echelle * ratio, coin, phase};
}

// `coin` is deliberately not compared: the copies hold the picture without its position, so they
// serve again when only the whole-pixel offset moves. The cache key ties them to this picture's
// contents, and a default-constructed object fits nothing, its shaded copy being null.
bool ApercuSelecteur::convient(const QImage& image, const PlacementAppareil& placement) const {
  return !ombree_.isNull() && cle_ == image.cacheKey() && std::abs(facteur_ - placement.facteur) < 1e-9 &&
         phase_ == placement.phase;
}

ApercuSelecteur ApercuSelecteur::preparer(const QImage& image, const PlacementAppareil& placement) {
  ApercuSelecteur apercu;
  apercu.cle_ = image.cacheKey();
  apercu.facteur_ = placement.facteur;
  apercu.phase_ = placement.phase;
  // The format counts as much as the scale: a picture with alpha has to be flattened over black
  // first, as the direct drawing does.
  const bool telle = std::abs(placement.facteur - 1) < 1e-9 && placement.phase.isNull() &&
                     image.format() == QImage::Format_RGB32;
  if (telle) {
    // The picture has the display's device pixels: it is its own clear copy.
    apercu.claire_ = image;
  } else {
    // Drawn as the direct frame draws it on the surface, over black, at the same fraction of a pixel.
    const QSizeF taille = QSizeF(image.size()) * placement.facteur;
    // Rounded up so that the last, partly covered pixel has a place: a phase of 0.375 plus 100.5
    // pixels needs 101. The small subtraction stops a rounding error from adding an empty row or
    // column.
    apercu.claire_ = imageFraiche(QSize(static_cast<int>(std::ceil(placement.phase.x() + taille.width() - 1e-6)),
                                        static_cast<int>(std::ceil(placement.phase.y() + taille.height() - 1e-6))),
                                  QImage::Format_RGB32);
    // Black shows through transparent pixels and through the partly covered ones at the edges, as
    // it would on the surface.
    apercu.claire_.fill(Qt::black);
    QPainter peintre(&apercu.claire_);
    peintre.setRenderHint(QPainter::SmoothPixmapTransform);
    peintre.drawImage(QRectF(placement.phase, taille), image);
  }
  apercu.ombree_ = imageFraiche(apercu.claire_.size(), apercu.claire_.format());
  // Without memory for it, frames go on being drawn directly.
  if (apercu.ombree_.isNull() || apercu.claire_.isNull()) return {};
  // The shade is painted into a separate buffer because the clear copy may share the caller's
  // pixels. A raw copy of the bytes relies on both images having the same size, format and line
  // length.
  std::memcpy(apercu.ombree_.bits(), apercu.claire_.constBits(), static_cast<std::size_t>(apercu.claire_.sizeInBytes()));
  QPainter peintre(&apercu.ombree_);
  // Blending black at 107 of 255 keeps about 58 % of each channel: 200 becomes 116.
  peintre.fillRect(apercu.ombree_.rect(), COULEUR_OMBRE);
  return apercu;
}

// The state saved here is restored on both ways out, so callers get their pen, font and transform
// back.
void PeintreSelecteur::paint(QPainter& canvas, QSizeF surface, const QRegion& region) const {
  canvas.save();
  const QRectF tout(QPointF(0, 0), surface);
  // Without a picture there is nothing to convert coordinates with, so neither the crosshair nor
  // the instruction is drawn, even when a pointer is set.
  if (!image || image->isNull()) {
    canvas.fillRect(tout, Qt::black);
    canvas.restore();
    return;
  }
  const std::optional<QRectF> choisie = selection();

  // The picture and the shade: blitted from the copies when they fit this device 1:1.
  const QTransform appareil = canvas.deviceTransform();
  // Rotation, shear, unequal scales or a fractional offset would put the copies between device
  // pixels and force resampling, so those cases go to the direct drawing.
  const bool pixels = appareil.type() <= QTransform::TxScale && appareil.m11() > 0 && appareil.m11() == appareil.m22() &&
                      entier(appareil.dx()) && entier(appareil.dy());
  const PlacementAppareil placement =
      pixels ? _placementAppareil(surface, image->size(), appareil.m11()) : PlacementAppareil{};
  if (pixels && apercu && apercu->convient(*image, placement)) {
    // In device pixels, so that both are plain copies whatever the ratio.
    const qreal ratio = appareil.m11();
    canvas.save();
    // Combined with the current transform, not replacing it: the device's ratio is cancelled while
    // its whole-pixel offset is kept.
    canvas.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio), true);
    const QRect cible(placement.coin, apercu->ombree().size());
    const QRect toutAppareil(QPoint(0, 0), QSize(static_cast<int>(std::ceil(surface.width() * ratio)),
                                                 static_cast<int>(std::ceil(surface.height() * ratio))));
    // Only the rectangles asked for: a blit of the whole picture under a small clip would
    // still walk all of it.
    QRegion demandee;
    // An empty region means the whole surface, not nothing.
    if (region.isEmpty()) {
      demandee = toutAppareil;
    } else {
      // Rounded outwards so that no asked-for pixel is missed: at ratio 1.25, x = 3 and width 5
      // span 3.75 to 10, and device columns 3 to 9 are taken.
      for (const QRect& r : region)
        demandee += QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
      demandee &= toutAppareil;
    }
    // The bands beside the picture: black, and black under the shade.
    for (const QRect& bande : demandee.subtracted(cible)) canvas.fillRect(bande, Qt::black);
    // Surface positions become positions in the copy by removing the picture's corner: with the
    // corner at (420, 0), a rectangle at (500, 10) reads the copy from (80, 10).
    const auto copier = [&](const QRegion& ou, const QImage& copie) {
      for (const QRect& r : ou) canvas.drawImage(r.topLeft(), copie, r.translated(-cible.topLeft()));
    };
    const QRegion surLImage = demandee & cible;
    copier(surLImage, apercu->ombree());
    if (choisie) {
      // The device pixels whose centres lie in the selection, as the shade's fill leaves them.
      const auto arrondi = [](double v) { return static_cast<int>(std::floor(v + 0.5)); };
      // QRect's second corner is inclusive, hence the −1. At ratio 1, edges at 10.4 and 20.6 give
      // pixels 10 to 20, and a selection of zero width gives an empty rectangle.
      const QRect claire(QPoint(arrondi(choisie->left() * ratio), arrondi(choisie->top() * ratio)),
                         QPoint(arrondi(choisie->right() * ratio) - 1, arrondi(choisie->bottom() * ratio) - 1));
      copier(surLImage & claire, apercu->claire());
    }
    // Back to logical pixels, which the overlays below are expressed in.
    canvas.restore();
  } else {
    // `region` is not used on this path: the whole surface is drawn and the canvas's clip limits
    // what is touched.
    canvas.fillRect(tout, Qt::black);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform);
    const double echelle = _echelle(surface, image->size());
    canvas.drawImage(QRectF(_origine(surface, image->size(), echelle), QSizeF(image->size()) * echelle), *image);
    canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
    QPainterPath ombre;
    // With the odd-even rule the selection, enclosed by both rectangles, is left as a hole in the
    // shade.
    ombre.setFillRule(Qt::OddEvenFill);
    ombre.addRect(tout);
    if (choisie) ombre.addRect(*choisie);
    canvas.fillPath(ombre, COULEUR_OMBRE);
  }

  if (!choisie) {
    if (fenetre) _fenetre(canvas, *fenetre);
    if (pointeur) {
      canvas.setPen(QPen(COULEUR_VISEE, 1));
      canvas.drawLine(QPointF(pointeur->x(), 0), QPointF(pointeur->x(), surface.height()));
      canvas.drawLine(QPointF(0, pointeur->y()), QPointF(surface.width(), pointeur->y()));
    }
  } else {
    canvas.setRenderHint(QPainter::Antialiasing);
    _contour(canvas, *choisie, TRAIT_BLANC, Qt::white);
    _contour(canvas, choisie->adjusted(-ECART_BLEU, -ECART_BLEU, ECART_BLEU, ECART_BLEU), TRAIT_BLEU,
             COULEUR_CONTOUR_BLEU);
    if (poignees) _poignees(canvas, *choisie);
    // The same width test as in `plaqueEtiquette`: if they differed, a label could be drawn
    // outside the repainted area.
    if (zone && zone->width() >= COTE_MIN_ZONE) _etiquette(canvas, *choisie, _texteEtiquette(*zone), surface);
  }
  if (const std::optional<QString> texte = consigne()) _consigne(canvas, surface, *texte);
  if (loupe) _loupe(canvas, *loupe, surface);
  canvas.restore();
}

void PeintreSelecteur::_fenetre(QPainter& canvas, QRectF rect) const {
  // Inside the window's edge, so that a window filling the surface still shows it.
  const double d = TRAIT_FENETRE / 2;
  _contour(canvas, rect.adjusted(d, d, -d, -d), TRAIT_FENETRE, COULEUR_CONTOUR_BLEU);
  // Inset by 3.5 and 1 wide, this light line covers 3 to 4 from the window's edge, right against
  // the blue one covering 0 to 3.
  _contour(canvas, rect.adjusted(TRAIT_FENETRE + 0.5, TRAIT_FENETRE + 0.5, -TRAIT_FENETRE - 0.5, -TRAIT_FENETRE - 0.5), 1,
           COULEUR_VISEE);
}

// Sizes are in surface coordinates, so the handles look the same whatever the picture's scale.
// Without anti-aliasing their thin borders stay sharp.
void PeintreSelecteur::_poignees(QPainter& canvas, QRectF selection) const {
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  canvas.setPen(QPen(COULEUR_CONTOUR_BLEU, 1));
  canvas.setBrush(Qt::white);
  for (const QPointF& centre : _centresPoignees(selection))
    canvas.drawRect(QRectF(centre - QPointF(COTE_POIGNEE / 2, COTE_POIGNEE / 2), QSizeF(COTE_POIGNEE, COTE_POIGNEE)));
  canvas.restore();
}

// Dereferences `image` unchecked: `paint` has already returned when there is no picture.
void PeintreSelecteur::_loupe(QPainter& canvas, QPointF pointeur, QSizeF surface) const {
  const QSizeF taille(image->size());
  const QPoint pixel = _pixelSous(pointeur, surface, taille);
  const QRectF boite = _boiteLoupe(pointeur, surface);
  const QRectF grossie(boite.topLeft(), QSizeF(COTE_LOUPE, COTE_LOUPE));
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing, false);
  // Smoothing would blend neighbouring pixels; without it each one appears as a flat square.
  canvas.setRenderHint(QPainter::SmoothPixmapTransform, false);
  canvas.fillRect(boite, COULEUR_PLAQUE_ETIQUETTE);
  // The cells that lie in the picture, each a whole square; those beyond its edges stay dark.
  const int demi = CELLULES_LOUPE / 2;
  // `demi` is 7, so the pointer's pixel has seven cells on either side and sits in the middle.
  const QRect voulue(pixel - QPoint(demi, demi), QSize(CELLULES_LOUPE, CELLULES_LOUPE));
  const QRect source = voulue & image->rect();
  if (!source.isEmpty()) {
    // Near an edge the part found is shifted to keep its cells in place. For pixel (2, 5) the
    // wanted square starts at (-5, -2), the source is 10 × 13 from (0, 0), and it is drawn 40
    // right and 16 down.
    const QPointF coin = grossie.topLeft() + QPointF(source.topLeft() - voulue.topLeft()) * GROSSISSEMENT_LOUPE;
    canvas.drawImage(QRectF(coin, QSizeF(source.size()) * GROSSISSEMENT_LOUPE), *image, source);
  }
  const QRectF centre(grossie.topLeft() + QPointF(demi, demi) * GROSSISSEMENT_LOUPE,
                      QSizeF(GROSSISSEMENT_LOUPE, GROSSISSEMENT_LOUPE));
  canvas.setBrush(Qt::NoBrush);
  canvas.setPen(QPen(Qt::black, 1));
  // A black ring, then a white one around it, so that the middle cell stands out on dark and light
  // pictures alike.
  canvas.drawRect(centre.adjusted(-1, -1, 0, 0));
  canvas.setPen(QPen(Qt::white, 1));
  canvas.drawRect(centre.adjusted(-2, -2, 1, 1));
  canvas.setPen(QPen(QColor(255, 255, 255, 90), 1));
  canvas.drawRect(grossie.adjusted(0, 0, -1, -1));
  // The place and the colour, with a swatch of it.
  const QRgb couleur = image->pixel(pixel);
  // One rectangle serves both lines of text, the place aligned to its top and the colour to its
  // bottom, with the swatch in its lower right corner.
  const QRectF texte(boite.left() + 8, grossie.bottom() + 3, boite.width() - 16, HAUTEUR_TEXTE_LOUPE - 6);
  const QRectF pastille(texte.right() - 12, texte.bottom() - 15, 12, 12);
  canvas.fillRect(pastille, QColor(couleur));
  canvas.setPen(QPen(QColor(255, 255, 255, 160), 1));
  canvas.drawRect(pastille);
  canvas.setFont(policeMono(TAILLE_TEXTE_LOUPE, QFont::DemiBold));
  canvas.setPen(Qt::white);
  canvas.drawText(texte, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                  QStringLiteral("%1, %2").arg(pixel.x()).arg(pixel.y()));
  canvas.drawText(texte, Qt::AlignLeft | Qt::AlignBottom | Qt::TextSingleLine, _texteCouleur(couleur));
  canvas.restore();
}

// The order decides: the window step keeps its instruction whatever is selected, and during a
// drag, with a selection but no handles, none is shown.
std::optional<QString> PeintreSelecteur::consigne() const {
  if (!image) return std::nullopt;
  if (choixFenetre) return TEXTE_CONSIGNE_FENETRE;
  if (!selection()) return TEXTE_CONSIGNE;
  if (poignees) return TEXTE_CONSIGNE_AJUSTEMENT;
  return std::nullopt;
}

void PeintreSelecteur::_consigne(QPainter& canvas, QSizeF surface, const QString& contenu) const {
  const QFont police = policeConsigne();
  const QSizeF texte = tailleTexte(police, contenu);
  const QRectF plaque = _plaqueConsigne(texte, surface);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(COULEUR_PLAQUE_CONSIGNE);
  canvas.drawRoundedRect(plaque, RAYON_CONSIGNE, RAYON_CONSIGNE);
  canvas.setFont(police);
  canvas.setPen(Qt::white);
  canvas.drawText(QRectF(plaque.topLeft() + QPointF(MARGE_CONSIGNE_X, MARGE_CONSIGNE_Y), texte),
                  Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, contenu);
  canvas.restore();
}

void PeintreSelecteur::_etiquette(QPainter& canvas, QRectF selection, const QString& texte, QSizeF surface) const {
  const QFont police = policeEtiquette();
  const QSizeF taille = tailleTexte(police, texte);
  const QPointF place = _placeEtiquette(selection, taille, surface);
  canvas.save();
  canvas.setRenderHint(QPainter::Antialiasing);
  canvas.setPen(Qt::NoPen);
  canvas.setBrush(COULEUR_PLAQUE_ETIQUETTE);
  canvas.drawRoundedRect(_plaqueEtiquette(place, taille), RAYON_ETIQUETTE, RAYON_ETIQUETTE);
  canvas.setFont(police);
  canvas.setPen(Qt::white);
  canvas.drawText(QRectF(place, taille), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, texte);
  canvas.restore();
}

// Repeats the conditions and the placement `paint` uses for the label, so that `dessus` covers the
// plate where it is drawn.
std::optional<QRectF> PeintreSelecteur::plaqueEtiquette(QSizeF surface) const {
  const std::optional<QRectF> choisie = selection();
  if (!image || !choisie || !zone || zone->width() < COTE_MIN_ZONE) return std::nullopt;
  const QSizeF taille = tailleTexte(policeEtiquette(), _texteEtiquette(*zone));
  return _plaqueEtiquette(_placeEtiquette(*choisie, taille, surface), taille);
}

QRegion PeintreSelecteur::dessus(QSizeF surface) const {
  QRegion region;
  if (!image) return region;
  if (const std::optional<QRectF> choisie = selection()) {
    // The two outlines: a band on each side of the selection's edge.
    const QRectF exterieur = choisie->adjusted(-ECART_BLEU, -ECART_BLEU, ECART_BLEU, ECART_BLEU);
    QRegion cadre(couvrant(exterieur, MARGE_REPEINTE));
    const QRectF interieur = choisie->adjusted(TRAIT_BLANC, TRAIT_BLANC, -TRAIT_BLANC, -TRAIT_BLANC);
    // The hole shrinks by 3 more on each side, so it needs over 6 both ways. A selection 10 wide
    // leaves 7.2 and can have one; at 8 wide, 5.2 is too little and the whole frame is repainted.
    if (interieur.width() > 2 * MARGE_REPEINTE && interieur.height() > 2 * MARGE_REPEINTE)
      cadre -= QRegion(interieur.toRect().adjusted(MARGE_REPEINTE, MARGE_REPEINTE, -MARGE_REPEINTE, -MARGE_REPEINTE));
    region += cadre;
    // Squares of twice the handle's side leave room for the border around it.
    if (poignees)
      for (const QPointF& centre : _centresPoignees(*choisie))
        region += couvrant(QRectF(centre - QPointF(COTE_POIGNEE, COTE_POIGNEE), QSizeF(2 * COTE_POIGNEE, 2 * COTE_POIGNEE)),
                           MARGE_REPEINTE);
    if (const std::optional<QRectF> plaque = plaqueEtiquette(surface)) region += couvrant(*plaque, MARGE_REPEINTE);
  } else {
    // Inset 2.5 and 8 wide, the band reaches from 4.5 outside the window's edge to 9.5 inside,
    // enough for both lines, which lie within the first 4.
    if (fenetre) region += bandeContour(fenetre->adjusted(2.5, 2.5, -2.5, -2.5), 2 * TRAIT_FENETRE + 2);
    if (pointeur) {
      const int x = static_cast<int>(std::floor(pointeur->x()));
      const int y = static_cast<int>(std::floor(pointeur->y()));
      const int largeur = static_cast<int>(std::ceil(surface.width()));
      const int hauteur = static_cast<int>(std::ceil(surface.height()));
      // Seven pixels wide: a pointer at x = 100.6 gives columns 97 to 103.
      region += QRect(x - MARGE_REPEINTE, 0, 2 * MARGE_REPEINTE + 1, hauteur);
      region += QRect(0, y - MARGE_REPEINTE, largeur, 2 * MARGE_REPEINTE + 1);
    }
  }
  if (const std::optional<QString> texte = consigne())
    region += couvrant(_plaqueConsigne(tailleTexte(policeConsigne(), *texte), surface), MARGE_REPEINTE);
  if (loupe) region += couvrant(_boiteLoupe(*loupe, surface), MARGE_REPEINTE);
  return region;
}

QRegion _aRepeindre(const PeintreSelecteur& avant, const PeintreSelecteur& apres, QSizeF surface) {
  const QRect tout(QPoint(0, 0), surface.toSize());
  // Compares addresses, not contents. A picture replaced at the same address is not noticed here,
  // and the caller must repaint everything itself.
  if (!avant.image || !apres.image || avant.image != apres.image) return tout;
  // Inside both selections or outside both, the picture is the same: only the difference
  // between them changes its shade.
  const auto region = [](const std::optional<QRectF>& selection) {
    return selection ? QRegion(couvrant(*selection, 1)) : QRegion();
  };
  // If the right edge moves from 100 to 110, the padded rectangles differ in columns 101 to 110.
  // Column 100 also changes shade, but lies in the outline bands added next.
  QRegion change = region(avant.selection()).xored(region(apres.selection()));
  // The old overlays must be erased and the new ones drawn, so both frames count.
  change += avant.dessus(surface);
  change += apres.dessus(surface);
  return change & tout;
}

void clipEnPixelsAppareil(QPainter& canvas, const QRegion& region, qreal ratio) {
  QRegion appareil;
  // Rounded outwards as in `paint`, so that the clip and the blitted rectangles agree at
  // fractional ratios.
  for (const QRect& r : region) appareil += QRectF(QPointF(r.topLeft()) * ratio, QSizeF(r.size()) * ratio).toAlignedRect();
  // Replaces the canvas's world transform, and the reset below leaves none, so a caller must set
  // its own afterwards. The clip itself stays in force.
  canvas.setWorldTransform(QTransform::fromScale(1 / ratio, 1 / ratio));
  canvas.setClipRegion(appareil);
  canvas.resetTransform();
}

}  // namespace quillax
