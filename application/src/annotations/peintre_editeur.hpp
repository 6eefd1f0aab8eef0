#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <optional>

#include <vector>

#include "annotations/annotation.hpp"
#include "annotations/apercu_flou.hpp"
#include "annotations/masque.hpp"

namespace quillax::annotations {

// One frame of the editor's view: the image fitted in the canvas area, its shadow, the
// objects, the selection outline and the crop shade. It holds what the editor gives it for
// this frame, owns nothing and changes nothing. Amounts meant in screen pixels are divided by
// `echelle`, so they keep their on-screen size at every zoom.
struct _PeintreEditeur {
  const QImage& image;
  const QImage& imagePixelisee;
  const ListeAnnotations& annotations;
  const Annotation* enCours = nullptr;
  const Annotation* selection = nullptr;
  std::optional<QRectF> recadrage;
  // Screen pixels per image pixel.
  double echelle = 1;
  // Screen position of the image's top-left corner.
  QPointF origine;
  QColor couleurSelection;
  // When set: the raw image already scaled to the view (device pixels), drawn in its place,
  // or in `placeEcran` (screen pixels from the image's corner) when that is set: a band of it.
  QImage imageEcran{};
  QRectF placeEcran{};
  // When set: the shadow is made for the painter's clip alone and not kept (a piece of a page
  // too tall to keep its whole shadow).
  bool ombreDecoupee = false;
  // When set: the image's shadow, the image and `annotations` are already on the surface
  // (kept from an earlier frame); only the rest is drawn.
  bool sansFond = false;
  // When set: no shadow under the image, which passes the view's edges (zoomed in, the shadow
  // would be blurred at the image's whole enlarged size).
  bool sansOmbre = false;
  // When set: blur masks whose exact blur is not made yet are drawn from it, and their zones
  // are noted in `flousManquants` for the caller to have them made.
  const ApercuFlou* apercu = nullptr;
  std::vector<ZoneFloue>* flousManquants = nullptr;
  // Long pen strokes are drawn from pictures kept between frames, but for this one: the
  // selected object, which a drag changes at every frame.
  const Annotation* sansCopie = nullptr;

  void paint(QPainter& canvas) const;

 private:
  void _peindreObjet(QPainter& canvas, const Annotation& objet, bool memoriser) const;
};

}  // namespace quillax::annotations
