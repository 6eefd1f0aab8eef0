/*
 * Shows the image with its objects, and turns mouse, wheel and key events into view changes or
 * model edits. Points pass through three spaces: the widget's, the drawing region's (less `marge`)
 * and the image's, reached by `_versImage`. View changes go to `vue_` and then `_appliquerVue()`,
 * which recomputes the layout before repainting. Painting is layered: a cached scene, whole or in
 * tiles, then the stroke being drawn, then the selection and crop. Masks found without their blur
 * while painting are computed in the background, and a repaint follows.
 */
#include "ecrans/editeur/canvas_editeur.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QNativeGestureEvent>
#include <QWheelEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <cmath>

#include "annotations/bande_reduite.hpp"
#include "annotations/peintre_editeur.hpp"
#include "apparence/theme.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

using namespace annotations;

CanvasEditeur::CanvasEditeur(ModeleEditeur& modele, DemandeTexte demandeTexte, QWidget* parent)
    : QWidget(parent), modele_(modele), demandeTexte_(std::move(demandeTexte)) {
  setFocusPolicy(Qt::ClickFocus);
  // Tells Qt not to clear the widget first, so painting must cover each exposed pixel with opaque
  // colour.
  setAttribute(Qt::WA_OpaquePaintEvent);
  const auto suivre = [this] {
    setCursor(modele_.outil() == Outil::selection ? Qt::ArrowCursor : Qt::CrossCursor);
    update();
  };
  connect(&modele_, &ModeleEditeur::change, this, suivre);
  suivre();
  for (int axe = 0; axe < 2; ++axe) {
    auto* barre = new QScrollBar(axe == 0 ? Qt::Horizontal : Qt::Vertical, this);
    barre->hide();
    barre->setCursor(Qt::ArrowCursor);
    connect(barre, &QScrollBar::valueChanged, this, [this, axe](int valeur) {
      // The bar's value is how far the image's corner lies before the region's.
      const double actuelle = axe == 0 ? -vue_.origine().x() : -vue_.origine().y();
      // The bar holds a rounded integer while the view's origin is fractional: a difference below
      // one pixel is just rounding and must not move the view.
      if (std::abs(valeur - actuelle) < 1) return;
      // From an offset of 250 to a bar value of 300, the image moves by -50, to the left.
      vue_.deplacer(axe == 0 ? QPointF(actuelle - valeur, 0) : QPointF(0, actuelle - valeur));
      _appliquerVue();
    });
    barres_[axe] = barre;
  }
}

// `vue` may be an image prepared by `imageVue()` for the current size, which `_disposer()` then
// keeps. Assigning it even when null matters: `_disposer()` compares sizes, so the former image's
// reduction would otherwise survive for a new image of the same size.
void CanvasEditeur::definirImages(QImage image, QImage imagePixelisee, ApercuFlou apercu, QImage vue) {
  image_ = std::move(image);
  imagePixelisee_ = std::move(imagePixelisee);
  apercu_ = std::move(apercu);
  imageEcran_ = std::move(vue);
  _appliquerVue();
}

double CanvasEditeur::_echelle(QSizeF zone, QSizeF image) { return VueEditeur::_echelleAjustee(zone, image); }

// Centres the scaled image: in a region of 800x600, a 1000x1000 image at 0.6 takes 600x600 and
// starts at (100, 0).
QPointF CanvasEditeur::_origine(QSizeF zone, QSizeF image, double echelle) {
  return {(zone.width() - image.width() * echelle) / 2, (zone.height() - image.height() * echelle) / 2};
}

// Returns the fitted image reduced to device pixels, or a null one when no reduction is needed,
// when the size is empty, or when it would take more than `octetsVueMax` at 4 bytes a pixel. A
// 2000x1000 image fitted at 0.4 on a screen of ratio 2 becomes 1600x800 pixels, displayed as
// 800x400.
QImage CanvasEditeur::imageVue(const QImage& image, QSize taille, qreal ratio) {
  const QSizeF zone = QSizeF(taille).shrunkBy(QMarginsF(marge, marge, marge, marge));
  const QSize ecran = (QSizeF(image.size()) * _echelle(zone, image.size()) * ratio).toSize();
  if (image.isNull() || ecran.width() >= image.width() || ecran.isEmpty()) return {};
  if (qsizetype(ecran.width()) * ecran.height() * 4 > octetsVueMax) return {};
  const QImage reduite = reduiteAuMoins(image, ecran);
  QImage vue = (reduite.isNull() ? image : reduite).scaled(ecran, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  vue.setDevicePixelRatio(ratio);
  return vue;
}

// Recomputes the layout for the current size. `echelle_` and `origine_` are copies of the view's
// values, so a change to `vue_` has to pass through here before anything is painted or a point is
// converted.
void CanvasEditeur::_disposer() {
  vue_.disposer(QSizeF(size()).shrunkBy(QMarginsF(marge, marge, marge, marge)), QSizeF(image_.size()));
  echelle_ = vue_.echelle();
  origine_ = vue_.origine();
  // Scaled once per layout, not at every frame; above natural size the image is drawn as is.
  // Zoomed, the scale changes at every step: the image is drawn from its full size then.
  _suivreBarres();
  const qreal ratio = devicePixelRatioF();
  const QSize ecran = (QSizeF(image_.size()) * echelle_ * ratio).toSize();
  tailleEcran_ = ecran;
  bandes_ = false;
  // Three outcomes: draw from the full image, when zoomed or not reduced; reduce it band by band
  // while painting, when the whole reduction would exceed `octetsVueMax`; or hold one reduced
  // copy, remade when its size no longer matches.
  if (image_.isNull() || !vue_.ajustee() || ecran.width() >= image_.width() || ecran.isEmpty()) {
    imageEcran_ = QImage();
  } else if (qsizetype(ecran.width()) * ecran.height() * 4 > octetsVueMax) {
    imageEcran_ = QImage();
    bandes_ = true;
  } else if (imageEcran_.size() != ecran) {
    imageEcran_ = imageVue(image_, size(), ratio);
  }
}

void CanvasEditeur::_appliquerVue() {
  _disposer();
  update();
  emit vueChangee();
}

void CanvasEditeur::_suivreBarres() {
  if (!barres_[0]) return;
  const QSizeF zone = vue_.zone();
  const QSizeF image = QSizeF(image_.size()) * vue_.echelle();
  // The bars lie inside the margin, 2 pixels from the region and 2 from the widget's edge.
  const int epaisseur = marge - 4;
  const QRect places[2] = {QRect(marge, height() - marge + 2, width() - 2 * marge, epaisseur),
                           QRect(width() - marge + 2, marge, epaisseur, height() - 2 * marge)};
  const double debords[2] = {image.width() - zone.width(), image.height() - zone.height()};
  const double positions[2] = {-vue_.origine().x(), -vue_.origine().y()};
  const double pages[2] = {zone.width(), zone.height()};
  for (int axe = 0; axe < 2; ++axe) {
    QScrollBar* barre = barres_[axe];
    // Half a pixel of tolerance keeps rounding in the scale from showing a bar for an image that
    // fits.
    const bool utile = !image_.isNull() && debords[axe] > 0.5;
    barre->setVisible(utile);
    if (!utile) continue;
    // Setting the range or the value would otherwise call back into the view with a rounded
    // position.
    const QSignalBlocker bloque(barre);
    barre->setGeometry(places[axe]);
    // An image 1500 wide in a region of 800 gives a range of 0 to 700; with the origin at -250 the
    // value is 250.
    barre->setRange(0, static_cast<int>(std::ceil(debords[axe])));
    barre->setPageStep(static_cast<int>(pages[axe]));
    barre->setSingleStep(48);
    barre->setValue(static_cast<int>(std::lround(positions[axe])));
  }
}

void CanvasEditeur::ajusterVue() {
  vue_.ajuster();
  _appliquerVue();
}

void CanvasEditeur::centPourCent() {
  // One image pixel per device pixel: with a ratio of 2 the scale is 0.5.
  vue_.zoomerA(1 / devicePixelRatioF(), QPointF(vue_.zone().width() / 2, vue_.zone().height() / 2));
  _appliquerVue();
}

// `autour` is in widget coordinates, and the region's centre stands in when it is absent. Steps
// are exponents of `PAS_ZOOM`, so two half steps equal a whole one and -1 undoes 1.
void CanvasEditeur::zoomerPas(double pas, std::optional<QPointF> autour) {
  const QPointF centre = autour ? *autour - QPointF(marge, marge) : QPointF(vue_.zone().width() / 2, vue_.zone().height() / 2);
  vue_.zoomer(std::pow(VueEditeur::PAS_ZOOM, pas), centre);
  _appliquerVue();
}

void CanvasEditeur::centrerSur(QPointF pointImage) {
  vue_.centrerSur(pointImage);
  _appliquerVue();
}

bool CanvasEditeur::_toucheVue(const QKeyEvent* evenement) {
  if (!(evenement->modifiers() & (Qt::ControlModifier | Qt::MetaModifier))) return false;
  switch (evenement->key()) {
    case Qt::Key_Plus:
    // Plus shares its key with the equals sign on many keyboards, so the shortcut works without
    // Shift.
    case Qt::Key_Equal:
      zoomerPas(1);
      return true;
    case Qt::Key_Minus:
      zoomerPas(-1);
      return true;
    case Qt::Key_0:
      ajusterVue();
      return true;
    case Qt::Key_1:
      centPourCent();
      return true;
    default:
      return false;
  }
}

void CanvasEditeur::wheelEvent(QWheelEvent* evenement) {
  if (image_.isNull()) return QWidget::wheelEvent(evenement);
  if (evenement->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) {
    // A usual wheel notch is 120, so one notch is one zoom step and finer devices give fractions.
    zoomerPas(evenement->angleDelta().y() / 120.0, evenement->position());
  } else if (vue_.debordante()) {
    // Scrolling pans, by the pixels the device gives or a line's worth per notch.
    const QPointF ecart = !evenement->pixelDelta().isNull() ? QPointF(evenement->pixelDelta())
                                                             : QPointF(evenement->angleDelta()) / 120.0 * 48;
    // Shift swaps the axes, so a plain wheel scrolls sideways.
    vue_.deplacer(evenement->modifiers() & Qt::ShiftModifier ? QPointF(ecart.y(), ecart.x()) : ecart);
    _appliquerVue();
  } else {
    // An image that fits has nothing to scroll, so the event is left to the parent.
    return QWidget::wheelEvent(evenement);
  }
  evenement->accept();
}

bool CanvasEditeur::event(QEvent* evenement) {
  if (evenement->type() == QEvent::NativeGesture && !image_.isNull()) {
    const auto* geste = static_cast<QNativeGestureEvent*>(evenement);
    if (geste->gestureType() == Qt::ZoomNativeGesture) {
      // The gesture's value is a relative increment: 0.05 enlarges by a factor of 1.05 around the
      // fingers.
      vue_.zoomer(1 + geste->value(), geste->position() - QPointF(marge, marge));
      _appliquerVue();
      return true;
    }
  }
  return QWidget::event(evenement);
}

// Takes a point of the region, not of the widget. With the origin at (20, 10) and a scale of 0.5,
// (120, 60) becomes (200, 100). Points outside are brought back to the image's edge.
QPointF CanvasEditeur::_versImage(QPointF p) const {
  const QPointF q = (p - origine_) / echelle_;
  return {std::clamp(q.x(), 0.0, double(image_.width())), std::clamp(q.y(), 0.0, double(image_.height()))};
}

void CanvasEditeur::resizeEvent(QResizeEvent*) {
  _disposer();
  emit vueChangee();
}

// Values compared to decide whether the cached scene or tiles still hold. `flousFaits_` is among
// them so that a finished blur forces a redraw; something new in the scene that can change without
// a new model revision needs its value here too.
CanvasEditeur::CleScene CanvasEditeur::_cleScene() const {
  return {modele_.revision(), size(), echelle_, origine_, flousFaits_, palette().color(QPalette::Window).rgba()};
}

// Paints the background, image and finished objects in widget coordinates. `partie` limits the
// fill and the band that is reduced; the caller shifts the painter when the target is a tile.
void CanvasEditeur::_peindreScene(QPainter& canvas, const QRect& partie) {
  // The text colour at 4.5 % over the window's, as one opaque fill.
  const QColor fond = palette().color(QPalette::Window);
  const QColor texte = palette().color(QPalette::WindowText);
  // A window channel of 240 with text at 20 gives 240 - 9.9, rounded to 230.
  const auto melange = [](int a, int b) { return qRound(a + (b - a) * 0.045); };
  canvas.fillRect(partie, QColor(melange(fond.red(), texte.red()), melange(fond.green(), texte.green()),
                                 melange(fond.blue(), texte.blue())));
  if (image_.isNull()) return;
  canvas.translate(marge, marge);
  // Zoomed in, the image stops at the drawing region, clear of the margin and its scroll bars.
  if (vue_.debordante()) canvas.setClipRect(QRectF(QPointF(), vue_.zone()), Qt::IntersectClip);
  _PeintreEditeur peintre{image_, imagePixelisee_, modele_.annotations(), nullptr, nullptr, std::nullopt,
                          echelle_, origine_, QColor()};
  peintre.imageEcran = imageEcran_;
  if (bandes_) {
    // The scaled rows under this part, from the image's top in device pixels.
    const double hauteur = image_.height() * echelle_;
    // Height of one reduced row in widget units: 1000 units shown with 2000 rows give 0.5.
    const double parLigne = hauteur / tailleEcran_.height();
    const double haut = partie.top() - marge - origine_.y();
    // With rows of 0.5, a part starting 256 below the image's top and 256 high needs rows 512 to
    // 1024. Rounding outwards leaves no gap between neighbours, and the bounds stop at the image's
    // own rows.
    const int debut = std::max(0, static_cast<int>(std::floor(haut / parLigne)));
    const int fin = std::min(tailleEcran_.height(), static_cast<int>(std::ceil((haut + partie.height()) / parLigne)));
    if (fin > debut) {
      peintre.imageEcran = bandeReduite(image_, tailleEcran_, debut, fin);
      peintre.imageEcran.setDevicePixelRatio(devicePixelRatioF());
      // Relative to the image's corner: the rows go back to where they came from, here 256 down
      // and 256 high.
      peintre.placeEcran = QRectF(0, debut * parLigne, image_.width() * echelle_, (fin - debut) * parLigne);
    }
  }
  if (!apercu_.vide()) peintre.apercu = &apercu_;
  // Masks painted without their blur are gathered here, for `paintEvent` to start.
  peintre.flousManquants = &flousManquants_;
  peintre.sansCopie = modele_.selection();
  peintre.sansOmbre = vue_.debordante();
  peintre.ombreDecoupee = _enTuiles();
  peintre.paint(canvas);
}

// The whole scene as one image, repainted when its key changes. The list of missing blurs is
// emptied first because this paint gathers it afresh.
const QImage& CanvasEditeur::_scene() {
  const CleScene cle = _cleScene();
  if (cleScene_ == cle && !scene_.isNull()) return scene_;
  const qreal ratio = devicePixelRatioF();
  scene_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  scene_.setDevicePixelRatio(ratio);
  QPainter canvas(&scene_);
  flousManquants_.clear();
  _peindreScene(canvas, rect());
  cleScene_ = cle;
  return scene_;
}

// Decides between one whole image and tiles by what the widget would take at 4 bytes per device
// pixel.
bool CanvasEditeur::_enTuiles() const {
  const QSizeF pixels = QSizeF(size()) * devicePixelRatioF();
  return pixels.width() * pixels.height() * 4 > octetsVueMax;
}

// Returns a horizontal band of the scene, painting it if it is not held. The reference points into
// `tuiles_`, so use it before the list changes again.
const QImage& CanvasEditeur::_tuile(int indice) {
  const auto trouvee = std::find_if(tuiles_.begin(), tuiles_.end(), [&](const Tuile& t) { return t.indice == indice; });
  if (trouvee != tuiles_.end()) return trouvee->image;
  const qreal ratio = devicePixelRatioF();
  // The last band is cut at the widget's bottom edge.
  const QRect partie = QRect(0, indice * hauteurTuile, width(), hauteurTuile) & rect();
  QImage image(partie.size() * ratio, QImage::Format_ARGB32_Premultiplied);
  image.setDevicePixelRatio(ratio);
  QPainter canvas(&image);
  // Moves the band's top to the image's first row, so that the scene can still be painted in
  // widget coordinates.
  canvas.translate(0, -partie.top());
  canvas.setClipRect(partie);
  _peindreScene(canvas, partie);
  // The painter must let go of the image before it is moved into the list.
  canvas.end();
  tuiles_.push_back({indice, std::move(image)});
  return tuiles_.back().image;
}

void CanvasEditeur::_peindreTuiles(QPainter& canvas, const QRect& exposee) {
  // The whole scene and the tiles are alternatives: the one not in use is freed.
  scene_ = QImage();
  cleScene_.reset();
  const CleScene cle = _cleScene();
  if (cleTuiles_ != cle) {
    tuiles_.clear();
    // Emptied here and not at each paint: tiles already held are not painted again, so the blurs
    // they reported would be lost.
    flousManquants_.clear();
    cleTuiles_ = cle;
  }
  const QRect zone = exposee & rect();
  if (zone.isEmpty()) return;
  for (int i = zone.top() / hauteurTuile; i <= zone.bottom() / hauteurTuile; ++i) {
    canvas.drawImage(QPointF(0, i * hauteurTuile), _tuile(i));
  }
  // Only the bands around what is shown stay: a tall page is never held whole.
  QRect vue = visibleRegion().boundingRect();
  // An empty region, as for a widget not on screen, would give no useful range, so the painted
  // area stands in.
  if (vue.isEmpty()) vue = zone;
  // One band more on each side. With bands of 256, a view from 1000 to 1500 covers 3 to 5 and
  // keeps 2 to 6.
  const int premier = vue.top() / hauteurTuile - 1;
  const int dernier = vue.bottom() / hauteurTuile + 1;
  std::erase_if(tuiles_, [&](const Tuile& t) { return t.indice < premier || t.indice > dernier; });
}

// Draws the object in progress by adding its new steps to a transparent layer, so that a long
// stroke is not redrawn whole at each move. Returns false when the object has no steps, which
// leaves it to the ordinary painter.
bool CanvasEditeur::_peindreTrait(QPainter& canvas) {
  const Annotation* objet = modele_.enCours();
  const qsizetype etapes = objet ? objet->etapes() : 0;
  if (etapes == 0) {
    traitObjet_ = nullptr;
    return false;
  }
  const qreal ratio = devicePixelRatioF();
  // Another object, fewer steps than already drawn or a resized widget make the layer useless: it
  // starts again from step zero.
  if (objet != traitObjet_ || etapes < traitEtapes_ || trait_.size() != size() * ratio) {
    trait_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
    trait_.setDevicePixelRatio(ratio);
    trait_.fill(Qt::transparent);
    traitObjet_ = objet;
    traitEtapes_ = 0;
    traitZone_ = QRect();
  }
  if (traitEtapes_ < etapes) {
    QPainter pinceau(&trait_);
    pinceau.setRenderHint(QPainter::Antialiasing);
    pinceau.translate(QPointF(marge, marge) + origine_);
    pinceau.scale(echelle_, echelle_);
    // Two screen pixels expressed in image units, 4 at a scale of 0.5, so that smoothed edges stay
    // within the copied zone.
    const double demi = 2 / echelle_;
    traitZone_ |= pinceau.transform()
                      .mapRect(objet->peindreEtapes(pinceau, traitEtapes_).adjusted(-demi, -demi, demi, demi))
                      .toAlignedRect();
    traitEtapes_ = etapes;
  }
  const QRect zone = traitZone_ & rect();
  // The target is in widget units, but the source rectangle counts the layer's own pixels, hence
  // the ratio.
  canvas.drawImage(zone, trait_, QRectF(QPointF(zone.topLeft()) * ratio, QSizeF(zone.size()) * ratio));
  return true;
}

void CanvasEditeur::paintEvent(QPaintEvent* evenement) {
  QPainter canvas(this);
  if (_enTuiles()) {
    _peindreTuiles(canvas, evenement->rect());
  } else {
    tuiles_.clear();
    cleTuiles_.reset();
    canvas.drawImage(QPointF(), _scene());
  }
  if (image_.isNull()) return;
  const bool trait = _peindreTrait(canvas);
  canvas.translate(marge, marge);
  if (vue_.debordante()) canvas.setClipRect(QRectF(QPointF(), vue_.zone()));
  _PeintreEditeur peintre{image_,
                          imagePixelisee_,
                          modele_.annotations(),
                          trait ? nullptr : modele_.enCours(),
                          modele_.selection(),
                          modele_.recadrage(),
                          echelle_,
                          origine_,
                          palette().color(QPalette::Highlight)};
  peintre.sansFond = true;
  if (!apercu_.vide()) peintre.apercu = &apercu_;
  peintre.paint(canvas);
  // While a drag goes on the zone changes at every step: only its last state is worth making.
  if (geste_ != Geste::glisse && !modele_.enCours()) {
    for (const ZoneFloue& zone : flousManquants_) {
      // Repaints can come while a blur is still being made; the list of those under way stops it
      // from being started again.
      if (std::find(flousEnCours_.begin(), flousEnCours_.end(), zone) == flousEnCours_.end()) _flouter(zone);
    }
  }
  emit peint();
}

// Has one mask blurred in the background. The closure holds its own `QImage`, so the work does not
// read the widget; afterwards the raised `flousFaits_` changes the scene's key and the update
// repaints it.
Tache<void> CanvasEditeur::_flouter(ZoneFloue zone) {
  QPointer<CanvasEditeur> garde(this);
  flousEnCours_.push_back(zone);
  Tache<void> travail = enArrierePlan([image = image_, zone] { zoneFloutee(image, zone.zone, zone.sigma); });
  try {
    co_await travail;
  } catch (...) {
    // Out of memory for a huge mask: the preview stays.
  }
  if (!garde) co_return;
  std::erase(flousEnCours_, zone);
  ++flousFaits_;
  update();
}

QPointF CanvasEditeur::_dansRegion(const QMouseEvent* evenement) const {
  return evenement->position() - QPointF(marge, marge);
}

// The middle button, or the left one with Space held, starts a pan, which leaves the model alone.
// A plain left press just notes its point: `_suivre()` or the release decides between tap and
// drag.
void CanvasEditeur::mousePressEvent(QMouseEvent* evenement) {
  if (evenement->button() == Qt::MiddleButton || (evenement->button() == Qt::LeftButton && espace_)) {
    panoramique_ = evenement->position();
    setCursor(Qt::ClosedHandCursor);
    return;
  }
  if (evenement->button() != Qt::LeftButton) return;
  geste_ = Geste::appui;
  appui_ = _dansRegion(evenement);
}

void CanvasEditeur::mouseMoveEvent(QMouseEvent* evenement) {
  if (panoramique_) {
    vue_.deplacer(evenement->position() - *panoramique_);
    // Each move is measured from the previous one, so the reference advances with it.
    panoramique_ = evenement->position();
    _appliquerVue();
    return;
  }
  _suivre(_dansRegion(evenement));
}

void CanvasEditeur::mouseReleaseEvent(QMouseEvent* evenement) {
  if (panoramique_ && (evenement->button() == Qt::MiddleButton || evenement->button() == Qt::LeftButton)) {
    panoramique_.reset();
    setCursor(espace_ ? Qt::OpenHandCursor : modele_.outil() == Outil::selection ? Qt::ArrowCursor : Qt::CrossCursor);
    return;
  }
  if (evenement->button() != Qt::LeftButton) return;
  // The release's own position counts: a quick drag may bring few moves, or none, before it.
  const QPointF p = _dansRegion(evenement);
  _suivre(p);
  // Reset before the handlers run, so that whatever they set off finds no gesture in progress.
  const Geste geste = std::exchange(geste_, Geste::aucun);
  if (geste == Geste::glisse) _surPanFin();
  if (geste == Geste::appui) _surTap(p);
}

// Turns a press into a drag once it has gone far enough. The drag starts at the press point and
// `dernier_` is set there too, so the distance covered before the threshold is part of the first
// move: from (10, 10) to (60, 10) gives a start at (10, 10) and a move of (50, 0).
void CanvasEditeur::_suivre(QPointF p) {
  if (geste_ == Geste::appui && (p - appui_).manhattanLength() >= QApplication::startDragDistance()) {
    geste_ = Geste::glisse;
    dernier_ = appui_;
    _surPanDebut(appui_);
  }
  if (geste_ == Geste::glisse && p != dernier_) {
    _surPanMaj(p, p - dernier_);
    dernier_ = p;
  }
}

void CanvasEditeur::mouseDoubleClickEvent(QMouseEvent* evenement) {
  if (evenement->button() != Qt::LeftButton) return;
  if (modele_.outil() != Outil::selection) {
    // Qt sends this event in place of the second press, so a drawing tool must treat it as one or
    // lose a quick second stroke.
    mousePressEvent(evenement);
    return;
  }
  // The release that follows must not count as a tap.
  geste_ = Geste::aucun;
  _surDoubleTap(_dansRegion(evenement));
}

void CanvasEditeur::keyPressEvent(QKeyEvent* evenement) {
  if (evenement->key() == Qt::Key_Space && evenement->modifiers() == Qt::NoModifier && !image_.isNull()) {
    // Held, it turns a drag into a pan.
    if (!evenement->isAutoRepeat() && geste_ == Geste::aucun) {
      espace_ = true;
      if (!panoramique_) setCursor(Qt::OpenHandCursor);
    }
    evenement->accept();
    return;
  }
  // The view's own shortcuts come before the `clavier_` handler, which sees just the keys they
  // leave.
  if ((!image_.isNull() && _toucheVue(evenement)) || (clavier_ && clavier_(evenement))) {
    evenement->accept();
    return;
  }
  QWidget::keyPressEvent(evenement);
}

void CanvasEditeur::keyReleaseEvent(QKeyEvent* evenement) {
  // A held key may send repeated releases too; ignoring them keeps the pan mode until the real
  // one.
  if (evenement->key() == Qt::Key_Space && !evenement->isAutoRepeat() && espace_) {
    espace_ = false;
    if (!panoramique_) setCursor(modele_.outil() == Outil::selection ? Qt::ArrowCursor : Qt::CrossCursor);
    evenement->accept();
    return;
  }
  QWidget::keyReleaseEvent(evenement);
}

void CanvasEditeur::_surPanDebut(QPointF p) {
  if (image_.isNull()) return;
  // Objects are told apart by address, and a new one may reuse that of the last: forgetting it
  // forces a fresh layer.
  traitObjet_ = nullptr;
  setFocus(Qt::MouseFocusReason);
  modele_.debutGlisser(_versImage(p), _tolerance());
}

void CanvasEditeur::_surPanMaj(QPointF p, QPointF deplacement) {
  if (image_.isNull()) return;
  // A movement is scaled but not shifted: 10 pixels at a scale of 0.5 are 20 in the image.
  modele_.majGlisser(_versImage(p), deplacement / echelle_);
}

void CanvasEditeur::_surPanFin() {
  if (image_.isNull()) return;
  modele_.finGlisser();
}

void CanvasEditeur::_surTap(QPointF p) {
  if (image_.isNull()) return;
  setFocus(Qt::MouseFocusReason);
  // A tool that writes needs its text before there is an object to add; the others go straight to
  // the model.
  if (Annotation::pose(modele_.outil()) == Pose::ecrire) {
    _ajouterTexte(_versImage(p));
  } else {
    modele_.toucher(_versImage(p), _tolerance());
  }
}

// `position` is already in image coordinates, so zooming while the question is open does not
// displace the text. No answer adds nothing.
Tache<void> CanvasEditeur::_ajouterTexte(QPointF position) {
  QPointer<CanvasEditeur> garde(this);
  Tache<std::optional<QString>> demande = demandeTexte_(std::nullopt);
  const std::optional<QString> texte = co_await demande;
  if (garde && texte) modele_.ajouterTexte(position, *texte);
}

// Reopens the question with the text of the object under the pointer; an object without editable
// text, or an empty spot, does nothing.
Tache<void> CanvasEditeur::_surDoubleTap(QPointF p) {
  if (image_.isNull()) co_return;
  Annotation* objet = modele_.chercher(_versImage(p), _tolerance());
  if (!objet || !objet->texteModifiable()) co_return;
  QPointer<CanvasEditeur> garde(this);
  Tache<std::optional<QString>> demande = demandeTexte_(*objet->texteModifiable());
  const std::optional<QString> nouveau = co_await demande;
  // The model checks that the object is still one of its own.
  if (garde && nouveau) modele_.modifierTexte(objet, *nouveau);
}

}  // namespace quillax
