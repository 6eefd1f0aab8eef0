#include "ecrans/selecteur_zone/selecteur_zone.hpp"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImageReader>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPointer>
#include <QTimer>
#include <utility>

#include "composants/indicateur_progression.hpp"
#include "ecrans/selecteur_zone/surface_zone.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/image_fraiche.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

namespace {

constexpr int DIAMETRE_INDICATEUR = 32;
// Pictures larger than this are refused before they are decoded in full.
constexpr qint64 PIXELS_MAX = 178'956'970;

// Decodes PNG bytes on a worker, into a format that is blitted without conversion; a null
// image when the bytes are no picture.
QImage decoder(const QByteArray& octets) {
  QBuffer tampon;
  tampon.setData(octets);
  QImageReader lecteur(&tampon);
  const QSize taille = lecteur.size();
  if (!taille.isValid() || qint64(taille.width()) * taille.height() > PIXELS_MAX) return {};
  lecteur.setAllocationLimit(static_cast<int>(qint64(taille.width()) * taille.height() * 8 / (1024 * 1024) + 1));
  // Into an image made here: the reader fills one of its size and format as it is.
  QImage image = imageFraiche(taille, lecteur.imageFormat());
  if (!lecteur.read(&image)) return {};
  return image.convertToFormat(image.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}

// The two jobs handed to a worker. Plain functions, not written inside a co_await: g++ 12
// mishandles a lambda with captures made within a co_await expression (the decoder's bytes
// were released twice).
Tache<ApercuSelecteur> preparerEnArrierePlan(QImage image, PlacementAppareil placement) {
  return enArrierePlan([image = std::move(image), placement] { return ApercuSelecteur::preparer(image, placement); });
}

// Shared pixels are read as they are; PNG bytes are decoded.
Tache<QImage> decoderEnArrierePlan(ImageSelecteur source) {
  return enArrierePlan([source = std::move(source)] {
    if (const auto* pixels = std::get_if<std::shared_ptr<PixelsPartages>>(&source)) return (*pixels)->lire();
    return decoder(std::get<QByteArray>(source));
  });
}

}  // namespace

EcranSelecteurZone::EcranSelecteurZone(ImageSelecteur image, OptionsZone options, QWidget* parent)
    : QWidget(parent), options_(options), surface_(SurfaceZone::partagee()) {
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAutoFillBackground(false);
  setMouseTracking(true);
  setCursor(Qt::CrossCursor);
  setFocusPolicy(Qt::StrongFocus);
  if (surface_) {
    conteneur_ = surface_->preter(this, [this](QPainter& canvas, const QRegion& region) { peindre(canvas, region); });
    conteneur_->setFocusPolicy(Qt::NoFocus);
  }
  tour_.setInterval(IndicateurProgression::IMAGE_MS);
  connect(&tour_, &QTimer::timeout, this, [this] {
    angle_ = (angle_ + IndicateurProgression::PAS_DEGRES) % 360;
    repeindre(_boiteIndicateur());
  });
  tour_.start();
  setFocus();
  _decoder(std::move(image));
}

EcranSelecteurZone::~EcranSelecteurZone() {
  if (surface_) surface_->reprendre(this);
}

QRect EcranSelecteurZone::_boiteIndicateur() const {
  return QRect((width() - DIAMETRE_INDICATEUR) / 2, (height() - DIAMETRE_INDICATEUR) / 2, DIAMETRE_INDICATEUR,
               DIAMETRE_INDICATEUR);
}

void EcranSelecteurZone::repeindre(const QRegion& region) {
  if (surface_)
    surface_->repeindre(region);
  else
    update(region);
}

Tache<void> EcranSelecteurZone::_decoder(ImageSelecteur source) {
  QPointer<EcranSelecteurZone> garde(this);
  QImage image;
  Tache<QImage> decodage = decoderEnArrierePlan(std::move(source));
  try {
    image = co_await decodage;
  } catch (...) {
  }
  if (!garde || ferme_) co_return;
  tour_.stop();
  if (image.isNull()) {
    // A surface stuck over the whole display would be a fault: leave, and say why.
    if (Navigateur* navigateur = Navigateur::de(this)) navigateur->informer(TEXTE_IMAGE_ILLISIBLE);
    emit imageDecodee();
    _fermer(std::nullopt);
    co_return;
  }
  image_ = std::move(image);
  repeindre(rect());
  _activerSiFocalisee();
  emit imageDecodee();
}

void EcranSelecteurZone::_activerSiFocalisee() {
  // With the pixels at hand at once, the full-screen window may get the system's focus while
  // the toolkit still counts it hidden, and is then never made the active window: the keys
  // reach it, but it is drawn and treated as inactive.
  QWidget* fenetre = window();
  if (isVisible() && QGuiApplication::focusWindow() == fenetre->windowHandle() && QApplication::activeWindow() != fenetre)
    QApplication::setActiveWindow(fenetre);
}

PeintreSelecteur EcranSelecteurZone::peintre() const {
  const QSizeF surface = size();
  PeintreSelecteur peintre;
  peintre.debut = debut_;
  peintre.fin = fin_;
  if (!image_.isNull()) {
    peintre.image = &image_;
    if (ajustee_) {
      peintre.zone = ajustee_;
      peintre.debut = versVue(ajustee_->topLeft(), surface, _tailleImage());
      peintre.fin = versVue(ajustee_->bottomRight(), surface, _tailleImage());
      peintre.poignees = true;
    } else {
      peintre.zone = _zoneImage(surface, _tailleImage(), debut_, fin_);
    }
    peintre.choixFenetre = options_.cliquerFenetre;
    if (!ferme_ && !options_.cliquerFenetre) peintre.loupe = pointeur_;
    if (survolee_ && !ajustee_ && !debut_)
      peintre.fenetre = QRectF(versVue(QPointF(survolee_->topLeft()), surface, _tailleImage()),
                               versVue(QPointF(survolee_->topLeft() + QPoint(survolee_->width(), survolee_->height())),
                                       surface, _tailleImage()));
  }
  // Picking a window needs no crosshair.
  if (!options_.cliquerFenetre) peintre.pointeur = pointeur_;
  peintre.apercu = &apercu_;
  return peintre;
}

template <class Changement>
void EcranSelecteurZone::_changer(Changement changement) {
  const PeintreSelecteur avant = peintre();
  changement();
  repeindre(_aRepeindre(avant, peintre(), size()));
}

bool EcranSelecteurZone::copiesPretes() const {
  return !image_.isNull() && placement_ && apercu_.convient(image_, *placement_);
}

void EcranSelecteurZone::paintEvent(QPaintEvent* evenement) {
  if (surface_) return;
  QPainter canvas(this);
  peindre(canvas, evenement->region());
}

void EcranSelecteurZone::peindre(QPainter& canvas, const QRegion& region) {
  const QSizeF surface = size();
  // The copies are made for the device this paint goes to, when it only scales; until they
  // are there, frames are drawn directly.
  const QTransform appareil = canvas.deviceTransform();
  if (!image_.isNull() && appareil.type() <= QTransform::TxScale && appareil.m11() > 0 &&
      appareil.m11() == appareil.m22()) {
    placement_ = _placementAppareil(surface, image_.size(), appareil.m11());
    if (!apercu_.convient(image_, *placement_) && enPreparation_ != placement_) _preparerCopies(*placement_);
  }
  peintre().paint(canvas, surface, region);
  // The indicator turns in white on the black surface until the picture is there.
  if (image_.isNull()) IndicateurProgression::dessiner(canvas, _boiteIndicateur(), Qt::white, angle_);
  if (!image_.isNull() && !imagePeinte_) {
    imagePeinte_ = true;
    emit imagePeinte();
  }
}

Tache<void> EcranSelecteurZone::_preparerCopies(PlacementAppareil placement) {
  QPointer<EcranSelecteurZone> garde(this);
  enPreparation_ = placement;
  Tache<ApercuSelecteur> preparation = preparerEnArrierePlan(image_, placement);
  std::optional<ApercuSelecteur> copies;
  try {
    copies = co_await preparation;
  } catch (...) {
  }
  if (!garde || enPreparation_ != placement) co_return;
  enPreparation_.reset();
  if (!copies) co_return;
  apercu_ = std::move(*copies);
  repeindre(rect());
}

void EcranSelecteurZone::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  if (conteneur_) conteneur_->setGeometry(rect());
}

void EcranSelecteurZone::showEvent(QShowEvent* evenement) {
  QWidget::showEvent(evenement);
  setFocus();
}

void EcranSelecteurZone::mousePressEvent(QMouseEvent* evenement) {
  if (image_.isNull() || ferme_ || evenement->button() != Qt::LeftButton) return QWidget::mousePressEvent(evenement);
  const QPointF position = evenement->position();
  if (options_.cliquerFenetre) return;
  if (ajustee_) {
    const std::optional<QRectF> vue = peintre().selection();
    prise_ = vue ? _priseSous(position, *vue) : Prise::Aucune;
    if (prise_ != Prise::Aucune) {
      departPrise_ = position;
      zoneDepart_ = *ajustee_;
      return;
    }
  }
  // A press outside the adjusted selection starts over.
  _changer([&] {
    cliquee_ = _fenetreSous(position);
    survolee_.reset();
    ajustee_.reset();
    debut_ = position;
    fin_ = position;
    pointeur_ = position;
  });
}

void EcranSelecteurZone::mouseMoveEvent(QMouseEvent* evenement) {
  if (image_.isNull() || ferme_) return QWidget::mouseMoveEvent(evenement);
  const QPointF position = evenement->position();
  if (prise_ != Prise::Aucune && (evenement->buttons() & Qt::LeftButton)) {
    const double echelle = _echelle(size(), _tailleImage());
    _changer([&] {
      ajustee_ = _tirer(prise_, zoneDepart_, (position - departPrise_) / echelle, _tailleImage());
      pointeur_ = position;
    });
  } else if (debut_ && (evenement->buttons() & Qt::LeftButton)) {
    _changer([&] {
      fin_ = position;
      pointeur_ = position;
    });
  } else if (evenement->buttons() == Qt::NoButton) {
    _changer([&] {
      pointeur_ = position;
      survolee_ = ajustee_ || debut_ ? std::nullopt : _fenetreSous(position);
    });
    _suivreCurseur(position);
  }
}

void EcranSelecteurZone::mouseReleaseEvent(QMouseEvent* evenement) {
  if (image_.isNull() || ferme_ || evenement->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(evenement);
  const QPointF position = evenement->position();
  if (options_.cliquerFenetre) {
    const std::optional<FenetreVisible> fenetre =
        fenetres_.empty() ? std::nullopt
                          : _fenetreVisibleSous(versImage(position, size(), _tailleImage()), fenetres_);
    if (fenetre) _fermer(QRectF(fenetre->brute));
    return;
  }
  if (prise_ != Prise::Aucune) {
    prise_ = Prise::Aucune;
    return;
  }
  if (!debut_) return QWidget::mouseReleaseEvent(evenement);
  _changer([&] {
    fin_ = position;
    // The button is up: the crosshair follows the pointer from where it is now.
    pointeur_ = position;
  });
  _valider(size());
  _suivreCurseur(position);
}

void EcranSelecteurZone::mouseDoubleClickEvent(QMouseEvent* evenement) {
  if (image_.isNull() || ferme_ || evenement->button() != Qt::LeftButton || !ajustee_)
    return QWidget::mouseDoubleClickEvent(evenement);
  const std::optional<QRectF> vue = peintre().selection();
  if (!vue || _priseSous(evenement->position(), *vue) == Prise::Aucune) return QWidget::mouseDoubleClickEvent(evenement);
  prise_ = Prise::Aucune;
  _fermer(ajustee_);
}

void EcranSelecteurZone::keyPressEvent(QKeyEvent* evenement) {
  // Escape cancels even while the picture is being decoded.
  if (evenement->key() == Qt::Key_Escape && !evenement->isAutoRepeat()) {
    evenement->accept();
    _fermer(std::nullopt);
    return;
  }
  if (image_.isNull() || ferme_) return evenement->ignore();
  switch (evenement->key()) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
      if (!ajustee_ || evenement->isAutoRepeat()) break;
      evenement->accept();
      _fermer(ajustee_);
      return;
    case Qt::Key_Left:
    case Qt::Key_Right:
    case Qt::Key_Up:
    case Qt::Key_Down:
      if (!ajustee_) break;
      evenement->accept();
      _fleche(*evenement);
      return;
    case Qt::Key_C:
      if (!pointeur_ || options_.cliquerFenetre || (evenement->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier) break;
      evenement->accept();
      _copierCouleur();
      return;
    default:
      break;
  }
  evenement->ignore();
}

void EcranSelecteurZone::_fleche(const QKeyEvent& evenement) {
  const QPointF pas = _pasFleche(evenement.key(), evenement.modifiers() & Qt::ControlModifier);
  _changer([&] {
    ajustee_ = (evenement.modifiers() & Qt::ShiftModifier) ? _redimensionner(*ajustee_, pas, _tailleImage())
                                                           : _deplacer(*ajustee_, pas, _tailleImage());
  });
}

void EcranSelecteurZone::_copierCouleur() {
  const QPoint pixel = _pixelSous(*pointeur_, size(), _tailleImage());
  QGuiApplication::clipboard()->setText(_texteCouleur(image_.pixel(pixel)));
}

void EcranSelecteurZone::definirFenetres(const std::vector<QRect>& fenetres) {
  _changer([&] {
    fenetres_ = _fenetresVisibles(fenetres);
    if (pointeur_ && !ajustee_ && !debut_) survolee_ = _fenetreSous(*pointeur_);
  });
}

std::optional<QRect> EcranSelecteurZone::_fenetreSous(QPointF position) const {
  if ((!options_.ajuster && !options_.cliquerFenetre) || fenetres_.empty() || image_.isNull()) return std::nullopt;
  return quillax::_fenetreSous(versImage(position, size(), _tailleImage()), fenetres_);
}

void EcranSelecteurZone::_suivreCurseur(QPointF position) {
  Qt::CursorShape forme = Qt::CrossCursor;
  if (ajustee_) {
    const std::optional<QRectF> vue = peintre().selection();
    switch (vue ? _priseSous(position, *vue) : Prise::Aucune) {
      case Prise::HautGauche:
      case Prise::BasDroite: forme = Qt::SizeFDiagCursor; break;
      case Prise::HautDroite:
      case Prise::BasGauche: forme = Qt::SizeBDiagCursor; break;
      case Prise::Haut:
      case Prise::Bas: forme = Qt::SizeVerCursor; break;
      case Prise::Gauche:
      case Prise::Droite: forme = Qt::SizeHorCursor; break;
      case Prise::Dedans: forme = Qt::SizeAllCursor; break;
      case Prise::Aucune: break;
    }
  }
  if (cursor().shape() == forme) return;
  setCursor(forme);
  if (surface_) surface_->setCursor(forme);
}

void EcranSelecteurZone::_valider(QSizeF taille) {
  const std::optional<QRectF> zone =
      _zoneImage(taille, image_.isNull() ? std::nullopt : std::optional<QSizeF>(image_.size()), debut_, fin_);
  if (_zoneSuffisante(zone)) {
    if (!options_.ajuster) {
      choisir(*zone);
      return;
    }
    // Kept in whole picture pixels, for the keys to move it pixel by pixel.
    _changer([&] {
      ajustee_ = _zoneEntiere(*zone, _tailleImage());
      debut_.reset();
      fin_.reset();
    });
    return;
  }
  // A click without a drag selects the window under it, when windows are snapped to.
  const std::optional<QRect> cliquee = std::exchange(cliquee_, std::nullopt);
  _changer([&] {
    if (cliquee) ajustee_ = _zoneEntiere(QRectF(*cliquee), _tailleImage());
    debut_.reset();
    fin_.reset();
  });
}

void EcranSelecteurZone::choisir(const QRectF& zone) { _fermer(zone); }

void EcranSelecteurZone::_fermer(std::optional<QRectF> zone) {
  if (ferme_) return;
  // Outside a page stack (the application-wide one does not hold it) there is nothing to close.
  Navigateur* navigateur = Navigateur::de(this);
  if (!navigateur || !navigateur->isAncestorOf(this)) return;
  ferme_ = true;
  if (zone)
    navigateur->fermer(this, *zone);
  else
    navigateur->fermer(this);
}

}  // namespace quillax
