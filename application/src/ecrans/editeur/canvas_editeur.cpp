#include "ecrans/editeur/canvas_editeur.hpp"

#include <QApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <algorithm>

#include "annotations/peintre_editeur.hpp"
#include "apparence/theme.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

using namespace annotations;

CanvasEditeur::CanvasEditeur(ModeleEditeur& modele, DemandeTexte demandeTexte, QWidget* parent)
    : QWidget(parent), modele_(modele), demandeTexte_(std::move(demandeTexte)) {
  setFocusPolicy(Qt::ClickFocus);
  setAttribute(Qt::WA_OpaquePaintEvent);
  const auto suivre = [this] {
    setCursor(modele_.outil() == Outil::selection ? Qt::ArrowCursor : Qt::CrossCursor);
    update();
  };
  connect(&modele_, &ModeleEditeur::change, this, suivre);
  suivre();
}

void CanvasEditeur::definirImages(QImage image, QImage imagePixelisee, ApercuFlou apercu, QImage vue) {
  image_ = std::move(image);
  imagePixelisee_ = std::move(imagePixelisee);
  apercu_ = std::move(apercu);
  imageEcran_ = std::move(vue);
  _disposer();
  update();
}

double CanvasEditeur::_echelle(QSizeF zone, QSizeF image) {
  if (image.isEmpty()) return 1;
  double echelle = std::clamp(zone.width() / image.width(), 0.01, 4.0);
  if (image.height() * echelle > zone.height()) echelle = zone.height() / image.height();
  return echelle;
}

QPointF CanvasEditeur::_origine(QSizeF zone, QSizeF image, double echelle) {
  return {(zone.width() - image.width() * echelle) / 2, (zone.height() - image.height() * echelle) / 2};
}

QImage CanvasEditeur::imageVue(const QImage& image, QSize taille, qreal ratio, const ApercuFlou* reduites) {
  const QSizeF zone = QSizeF(taille).shrunkBy(QMarginsF(marge, marge, marge, marge));
  const QSize ecran = (QSizeF(image.size()) * _echelle(zone, image.size()) * ratio).toSize();
  if (image.isNull() || ecran.width() >= image.width() || ecran.isEmpty()) return {};
  const QImage reduite = reduites ? reduites->reduiteAuMoins(ecran) : QImage();
  QImage vue = (reduite.isNull() ? image : reduite).scaled(ecran, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  vue.setDevicePixelRatio(ratio);
  return vue;
}

void CanvasEditeur::_disposer() {
  const QSizeF zone = QSizeF(size()).shrunkBy(QMarginsF(marge, marge, marge, marge));
  const QSizeF taille(image_.size());
  echelle_ = _echelle(zone, taille);
  origine_ = _origine(zone, taille, echelle_);
  // Scaled once per layout, not at every frame; above natural size the image is drawn as is.
  const qreal ratio = devicePixelRatioF();
  const QSize ecran = (taille * echelle_ * ratio).toSize();
  if (image_.isNull() || ecran.width() >= image_.width() || ecran.isEmpty()) {
    imageEcran_ = QImage();
  } else if (imageEcran_.size() != ecran) {
    imageEcran_ = imageVue(image_, size(), ratio, &apercu_);
  }
}

QPointF CanvasEditeur::_versImage(QPointF p) const {
  const QPointF q = (p - origine_) / echelle_;
  return {std::clamp(q.x(), 0.0, double(image_.width())), std::clamp(q.y(), 0.0, double(image_.height()))};
}

void CanvasEditeur::resizeEvent(QResizeEvent*) { _disposer(); }

const QImage& CanvasEditeur::_scene() {
  const CleScene cle{modele_.revision(), size(), echelle_, flousFaits_, palette().color(QPalette::Window).rgba()};
  if (cleScene_ == cle && !scene_.isNull()) return scene_;
  const qreal ratio = devicePixelRatioF();
  scene_ = QImage(size() * ratio, QImage::Format_ARGB32_Premultiplied);
  scene_.setDevicePixelRatio(ratio);
  QPainter canvas(&scene_);
  // The text colour at 4.5 % over the window's, as one opaque fill.
  const QColor fond = palette().color(QPalette::Window);
  const QColor texte = palette().color(QPalette::WindowText);
  const auto melange = [](int a, int b) { return qRound(a + (b - a) * 0.045); };
  canvas.fillRect(rect(), QColor(melange(fond.red(), texte.red()), melange(fond.green(), texte.green()),
                                 melange(fond.blue(), texte.blue())));
  if (!image_.isNull()) {
    canvas.translate(marge, marge);
    flousManquants_.clear();
    _PeintreEditeur peintre{image_, imagePixelisee_, modele_.annotations(), nullptr, nullptr, std::nullopt,
                            echelle_, origine_, QColor()};
    peintre.imageEcran = imageEcran_;
    if (!apercu_.vide()) peintre.apercu = &apercu_;
    peintre.flousManquants = &flousManquants_;
    peintre.sansCopie = modele_.selection();
    peintre.paint(canvas);
  }
  cleScene_ = cle;
  return scene_;
}

bool CanvasEditeur::_peindreTrait(QPainter& canvas) {
  const Annotation* objet = modele_.enCours();
  const qsizetype etapes = objet ? objet->etapes() : 0;
  if (etapes == 0) {
    traitObjet_ = nullptr;
    return false;
  }
  const qreal ratio = devicePixelRatioF();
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
    const double demi = 2 / echelle_;
    traitZone_ |= pinceau.transform()
                      .mapRect(objet->peindreEtapes(pinceau, traitEtapes_).adjusted(-demi, -demi, demi, demi))
                      .toAlignedRect();
    traitEtapes_ = etapes;
  }
  const QRect zone = traitZone_ & rect();
  canvas.drawImage(zone, trait_, QRectF(QPointF(zone.topLeft()) * ratio, QSizeF(zone.size()) * ratio));
  return true;
}

void CanvasEditeur::paintEvent(QPaintEvent*) {
  QPainter canvas(this);
  canvas.drawImage(QPointF(), _scene());
  if (image_.isNull()) return;
  const bool trait = _peindreTrait(canvas);
  canvas.translate(marge, marge);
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
      if (std::find(flousEnCours_.begin(), flousEnCours_.end(), zone) == flousEnCours_.end()) _flouter(zone);
    }
  }
  emit peint();
}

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

void CanvasEditeur::mousePressEvent(QMouseEvent* evenement) {
  if (evenement->button() != Qt::LeftButton) return;
  geste_ = Geste::appui;
  appui_ = _dansRegion(evenement);
}

void CanvasEditeur::mouseMoveEvent(QMouseEvent* evenement) { _suivre(_dansRegion(evenement)); }

void CanvasEditeur::mouseReleaseEvent(QMouseEvent* evenement) {
  if (evenement->button() != Qt::LeftButton) return;
  // The release's own position counts: a quick drag may bring few moves, or none, before it.
  const QPointF p = _dansRegion(evenement);
  _suivre(p);
  const Geste geste = std::exchange(geste_, Geste::aucun);
  if (geste == Geste::glisse) _surPanFin();
  if (geste == Geste::appui) _surTap(p);
}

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
    mousePressEvent(evenement);
    return;
  }
  geste_ = Geste::aucun;
  _surDoubleTap(_dansRegion(evenement));
}

void CanvasEditeur::keyPressEvent(QKeyEvent* evenement) {
  if (clavier_ && clavier_(evenement)) {
    evenement->accept();
    return;
  }
  QWidget::keyPressEvent(evenement);
}

void CanvasEditeur::_surPanDebut(QPointF p) {
  if (image_.isNull()) return;
  traitObjet_ = nullptr;
  setFocus(Qt::MouseFocusReason);
  modele_.debutGlisser(_versImage(p), _tolerance());
}

void CanvasEditeur::_surPanMaj(QPointF p, QPointF deplacement) {
  if (image_.isNull()) return;
  modele_.majGlisser(_versImage(p), deplacement / echelle_);
}

void CanvasEditeur::_surPanFin() {
  if (image_.isNull()) return;
  modele_.finGlisser();
}

void CanvasEditeur::_surTap(QPointF p) {
  if (image_.isNull()) return;
  setFocus(Qt::MouseFocusReason);
  if (Annotation::pose(modele_.outil()) == Pose::ecrire) {
    _ajouterTexte(_versImage(p));
  } else {
    modele_.toucher(_versImage(p), _tolerance());
  }
}

Tache<void> CanvasEditeur::_ajouterTexte(QPointF position) {
  QPointer<CanvasEditeur> garde(this);
  Tache<std::optional<QString>> demande = demandeTexte_(std::nullopt);
  const std::optional<QString> texte = co_await demande;
  if (garde && texte) modele_.ajouterTexte(position, *texte);
}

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
