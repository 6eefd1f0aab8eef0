#include "ecrans/editeur/vue_haute.hpp"

#include <QScrollBar>
#include <cmath>

#include "ecrans/editeur/canvas_editeur.hpp"

namespace quillax {

namespace {

constexpr int ECRANS_HAUTE = 3;

}  // namespace

VueHaute::VueHaute(CanvasEditeur* canvas, QWidget* parent) : QScrollArea(parent), canvas_(canvas) {
  setFrameShape(QFrame::NoFrame);
  // The canvas is sized here, from the view's width: the layout would weigh its height.
  setWidgetResizable(false);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setWidget(canvas_);
}

int VueHaute::hauteurCanvas(QSize image, int largeur) {
  const int marges = 2 * CanvasEditeur::marge;
  if (image.isEmpty()) return marges;
  // Rounded up: the canvas fits the height only when the width-fitted image passes it.
  return marges + static_cast<int>(std::ceil(double(largeur - marges) * image.height() / image.width()));
}

bool VueHaute::pageHaute(QSize image, int ecran) { return ecran > 0 && image.height() > ECRANS_HAUTE * ecran; }

void VueHaute::definirImage(QSize image, int ecran) {
  image_ = image;
  haute_ = pageHaute(image, ecran);
  // Always there on a tall page: a bar that came and went would change the width it fits.
  setVerticalScrollBarPolicy(haute_ ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
  _ajuster();
  verticalScrollBar()->setValue(0);
}

void VueHaute::resizeEvent(QResizeEvent* evenement) {
  QScrollArea::resizeEvent(evenement);
  _ajuster();
}

void VueHaute::_ajuster() {
  // The scroll bar takes its width from the view: the canvas is laid out beside it.
  const QSize vue = viewport()->size();
  canvas_->resize(vue.width(), haute_ ? std::max(vue.height(), hauteurCanvas(image_, vue.width())) : vue.height());
}

}  // namespace quillax
