#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>
#include <QRectF>
#include <QRegion>
#include <QSizeF>
#include <QString>
#include <optional>

namespace quillax {

// Conversion from the selector's surface (view coordinates: logical pixels, origin at its
// top-left corner) to the picture's own pixels, for a surface of size W × H and a picture
// of w × h pixels.

// Picture fitted inside the surface, proportions kept: W / w, or H / h when h × W / w > H.
double _echelle(QSizeF surface, QSizeF image);
// The picture's top-left corner on the surface, the picture centred.
QPointF _origine(QSizeF surface, QSizeF image, double echelle);
// A surface point in picture pixels, clamped to [0, w] × [0, h].
QPointF versImage(QPointF point, QSizeF surface, QSizeF image);
// The rectangle, in surface coordinates, between two points (smaller to larger x and y).
std::optional<QRectF> _selection(std::optional<QPointF> debut, std::optional<QPointF> fin);
// The dragged zone in picture pixels; absent unless the picture and both points are present.
std::optional<QRectF> _zoneImage(QSizeF surface, std::optional<QSizeF> image, std::optional<QPointF> debut,
                                 std::optional<QPointF> fin);
// A zone is kept when it is at least this many picture pixels wide and high.
inline constexpr double COTE_MIN_ZONE = 4;
bool _zoneSuffisante(const std::optional<QRectF>& zone);

// The size label's text: width " x " height in picture pixels, rounded half away from zero.
QString _texteEtiquette(QRectF zone);
// Where the label's text (of size `texte`) goes for a selection: below it, above when it would
// pass the bottom of the surface, then clamped into the surface. The text's top-left corner.
QPointF _placeEtiquette(QRectF selection, QSizeF texte, QSizeF surface);
// The plate under the label's text at `place`.
QRectF _plaqueEtiquette(QPointF place, QSizeF texte);
// The instruction's plate for a text of size `texte` (its text starts 14 right, 7 below).
QRectF _plaqueConsigne(QSizeF texte, QSizeF surface);

// The magnifier: CELLULES_LOUPE picture pixels a side around the pointer's, each drawn
// GROSSISSEMENT_LOUPE logical pixels wide, over a plate with the pixel's place and colour.
inline constexpr int CELLULES_LOUPE = 15;
inline constexpr int GROSSISSEMENT_LOUPE = 8;
// The picture pixel under a surface point, inside the picture.
QPoint _pixelSous(QPointF point, QSizeF surface, QSizeF image);
// A colour as #RRGGBB.
QString _texteCouleur(QRgb couleur);
// The magnifier's box beside the pointer: below and right of it, on the other side where it
// would pass the surface's edge.
QRectF _boiteLoupe(QPointF pointeur, QSizeF surface);
// A picture point on the surface: the inverse of `versImage` inside the picture.
QPointF versVue(QPointF point, QSizeF surface, QSizeF image);

inline const QString TEXTE_CONSIGNE = QStringLiteral("Tracez la zone à capturer · Échap pour annuler");
inline const QString TEXTE_CONSIGNE_FENETRE =
    QStringLiteral("Cliquez sur la fenêtre à capturer · Échap pour revenir à la liste");
inline const QString TEXTE_CONSIGNE_AJUSTEMENT =
    QStringLiteral("Entrée ou double clic pour capturer · Échap pour annuler");
inline const QColor COULEUR_OMBRE = QColor(0, 0, 0, 107);           // black, 42 %
inline const QColor COULEUR_VISEE = QColor(255, 255, 255, 140);      // white, 55 %
inline const QColor COULEUR_CONTOUR_BLEU = QColor(0x2B, 0x5F, 0xD9, 217);  // 85 %
inline const QColor COULEUR_PLAQUE_CONSIGNE = QColor(0x14, 0x16, 0x1C, 191);  // 75 %
inline const QColor COULEUR_PLAQUE_ETIQUETTE = QColor(0x14, 0x16, 0x1C, 217);  // 85 %

// Where the picture lands on a surface in device pixels: its scale in device pixels per picture
// pixel, and its top-left corner split into a whole pixel and the fraction left.
struct PlacementAppareil {
  double facteur = 1;
  QPoint coin;
  QPointF phase;
  friend bool operator==(const PlacementAppareil&, const PlacementAppareil&) = default;
};
PlacementAppareil _placementAppareil(QSizeF surface, QSizeF image, qreal ratio);

// The picture at its device scale, once clear and once shaded, so that a repaint blits them
// instead of scaling the picture and shading the whole surface again. Made once per picture
// and device scale (not per surface size: the black bands beside the picture stay black under
// the shade), off the interface thread if need be: it only reads the picture. At scale 1 the
// clear copy is the picture itself.
class ApercuSelecteur {
 public:
  static ApercuSelecteur preparer(const QImage& image, const PlacementAppareil& placement);
  bool convient(const QImage& image, const PlacementAppareil& placement) const;
  const QImage& claire() const { return claire_; }
  const QImage& ombree() const { return ombree_; }

 private:
  qint64 cle_ = 0;
  double facteur_ = 0;
  QPointF phase_;
  QImage claire_;
  QImage ombree_;
};

// One frame of the area selector: the picture fitted on a black surface, the shade around the
// selection, the crosshair and instruction while nothing is selected, the outlines and the
// size label while a zone is dragged. It holds what the screen gives it for this frame and
// changes nothing; with copies made for its surface (`apercu`) it blits them rather than
// scaling the picture, with the same result.
struct PeintreSelecteur {
  const QImage* image = nullptr;  // null until the picture is decoded
  std::optional<QPointF> debut;
  std::optional<QPointF> fin;
  std::optional<QPointF> pointeur;
  std::optional<QRectF> zone;  // in picture pixels (`_zoneImage`)
  const ApercuSelecteur* apercu = nullptr;
  // The selection is adjusted: its eight handles are drawn.
  bool poignees = false;
  // Where the magnifier shows the picture, in surface coordinates.
  std::optional<QPointF> loupe;
  // The window under the pointer, outlined while nothing is selected (surface coordinates).
  std::optional<QRectF> fenetre;
  // The window picker's step: a window is clicked rather than an area drawn.
  bool choixFenetre = false;

  // Paints the frame; with `region` (surface coordinates, the canvas clipped to it as in a
  // paint event), the copies are blitted only there.
  void paint(QPainter& canvas, QSizeF surface, const QRegion& region = {}) const;

  std::optional<QRectF> selection() const { return _selection(debut, fin); }
  // The label's plate, when a label is shown.
  std::optional<QRectF> plaqueEtiquette(QSizeF surface) const;
  // Whether the crosshair and the instruction are shown.
  bool repos() const { return image && !selection(); }

  // Everything this frame draws over the plain shaded picture, outlines, label, crosshair and
  // instruction padded for their anti-aliased edges, without the inside of the selection.
  QRegion dessus(QSizeF surface) const;

  void _consigne(QPainter& canvas, QSizeF surface, const QString& texte) const;
  // The instruction shown, if any: how to draw at rest, how to confirm while adjusting.
  std::optional<QString> consigne() const;
  void _poignees(QPainter& canvas, QRectF selection) const;
  void _fenetre(QPainter& canvas, QRectF rect) const;
  void _loupe(QPainter& canvas, QPointF pointeur, QSizeF surface) const;
  void _etiquette(QPainter& canvas, QRectF selection, const QString& texte, QSizeF surface) const;
};

// What must be painted again when the frame `avant` becomes `apres`: the selection's change
// (the two selections' symmetric difference) and both frames' overlays, in whole logical pixels.
QRegion _aRepeindre(const PeintreSelecteur& avant, const PeintreSelecteur& apres, QSizeF surface);

// Clips `canvas` to `region` (logical pixels) in device pixels at `ratio`, as a widget's paint
// event is: a clip in logical pixels on a scaled device becomes a path, several times slower to
// paint through.
void clipEnPixelsAppareil(QPainter& canvas, const QRegion& region, qreal ratio);

}  // namespace quillax
