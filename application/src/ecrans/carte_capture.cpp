/*
 * Draws one capture of the gallery as a card and keeps its thumbnail up to date. The thumbnail
 * area is a child widget that paints the picture, the broken-picture icon or only its background,
 * according to its state. Loading starts when chargerVignette is called, not at construction, and
 * at most one fetch runs at a time. A capture that changes marks the thumbnail stale, and the old
 * picture stays on show until the next fetch ends. Hovering adds the action buttons, a shadow and
 * a stronger border.
 */
#include "ecrans/carte_capture.hpp"

#include <QEnterEvent>
#include <QGraphicsDropShadowEffect>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QVBoxLayout>

#include "api.hpp"
#include "composants/chip_technique.hpp"
#include "composants/icones.hpp"
#include "composants/texte_limite.hpp"
#include "date_lisible.hpp"
#include "ecrans/actions_survol.hpp"
#include "theme.hpp"
#include "theme_qt.hpp"

namespace quillax {

namespace {

constexpr int RAYON = 10;
// Distance from the edges for both the pin badge, at the top left, and the hover actions, at the
// top right.
constexpr int RETRAIT = 6;
constexpr int COTE_BADGE = 22;
constexpr int COTE_ICONE_CASSEE = 40;

}  // namespace

QString libelleMode(const QString& mode) {
  if (mode == QLatin1String("plein")) return QStringLiteral("Plein écran");
  if (mode == QLatin1String("zone")) return QStringLiteral("Zone");
  if (mode == QLatin1String("fenetre")) return QStringLiteral("Fenêtre");
  if (mode == QLatin1String("import")) return QStringLiteral("Import");
  return mode;
}

// The thumbnail on its tinted background, the broken-picture icon when it could not be
// loaded, and the pin badge in its corner.
class ZoneVignette : public QWidget {
 public:
  explicit ZoneVignette(QWidget* parent) : QWidget(parent) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    // Mouse events pass through to the card, which opens the capture on release.
    setAttribute(Qt::WA_TransparentForMouseEvents);
  }

  // The card sets the waiting state itself when a fetch starts; montrer sets the two final ones.
  CarteCapture::EtatVignette etat = CarteCapture::EtatVignette::absente;
  bool epingle = false;

  // Takes the result of a fetch; a null image means it failed. The scaled copy must be dropped
  // here: a new picture of the same size would pass the size test in pixmapALaTaille and the old
  // one would stay on screen.
  void montrer(QImage image) {
    etat = image.isNull() ? CarteCapture::EtatVignette::echec : CarteCapture::EtatVignette::image;
    image_ = std::move(image);
    mise_ = {};
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    const QColor texte = palette().color(QPalette::WindowText);
    // The rounded rectangle runs past the bottom of the area so that its lower corners fall
    // outside. With a height of 120 it ends at 130, and its lower curves of radius 9 begin at 121.
    QPainterPath haut;
    // Only the top corners are rounded: the footer continues the card below.
    haut.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, RAYON), RAYON - 1, RAYON - 1);
    peintre.setClipPath(haut);
    peintre.fillRect(rect(), attenuee(texte, 0.05));
    if (etat == CarteCapture::EtatVignette::image) {
      peintre.drawPixmap(rect().topLeft() + decalage(), pixmapALaTaille());
    } else if (etat == CarteCapture::EtatVignette::echec) {
      QRect cible(0, 0, COTE_ICONE_CASSEE, COTE_ICONE_CASSEE);
      cible.moveCenter(rect().center());
      iconeImageCassee(attenuee(texte, 0.35)).paint(&peintre, cible);
    }
    peintre.setClipping(false);
    if (epingle) {
      const QRectF badge(RETRAIT, RETRAIT, COTE_BADGE, COTE_BADGE);
      peintre.setPen(Qt::NoPen);
      peintre.setBrush(palette().color(QPalette::Highlight));
      peintre.drawRoundedRect(badge, 5, 5);
      iconeEpinglePleine(Qt::white).paint(&peintre, badge.adjusted(4, 4, -4, -4).toRect());
    }
  }
  void resizeEvent(QResizeEvent*) override { mise_ = {}; }

 private:
  // The picture fills the area and is cut at its edges, as photo galleries do; scaled once
  // per size rather than at every frame.
  const QPixmap& pixmapALaTaille() {
    const qreal ratio = devicePixelRatioF();
    const QSize cible = size() * ratio;
    // The comparison uses the size that scaling gives, not the target, since filling the area
    // overflows it on one axis: a 400x200 picture for a 100x100 target becomes 200x100. Sizes here
    // are in device pixels.
    if (mise_.isNull() || mise_.size() != image_.size().scaled(cible, Qt::KeepAspectRatioByExpanding)) {
      mise_ = QPixmap::fromImage(image_.scaled(cible, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation));
      mise_.setDevicePixelRatio(ratio);
    }
    return mise_;
  }
  // Centres the picture, in logical pixels. The offset is negative on the axis that overflows: 200
  // wide in an area of 100 gives -50, so both sides are cut equally.
  QPoint decalage() const {
    const QSizeF logique = QSizeF(mise_.size()) / mise_.devicePixelRatio();
    return QPoint(qRound((width() - logique.width()) / 2), qRound((height() - logique.height()) / 2));
  }

  // The picture as received; each rescale starts from it, so resizing does not add up losses.
  QImage image_;
  QPixmap mise_;
};

CarteCapture::CarteCapture(Capture capture, ApiQuillax& api, ActionsCarte actions, QWidget* parent)
    : QWidget(parent),
      capture_(std::move(capture)),
      api_(api),
      actionsCarte_(std::move(actions)),
      vignette_(new ZoneVignette(this)),
      puces_(new QWidget),
      date_(new TexteLimite(1)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  date_->setFont(policeInterface(11));
  date_->setForegroundRole(QPalette::PlaceholderText);
  // The width of the date is ignored by the layout, so a long source name cannot widen the card.
  date_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* rangee = new QHBoxLayout(puces_);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(4);

  auto* pied = new QVBoxLayout;
  pied->setContentsMargins(10, 8, 10, 8);
  pied->setSpacing(5);
  pied->addWidget(puces_);
  pied->addWidget(date_);
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(vignette_, 1);
  pile->addLayout(pied);
  remplirPied();
}

// Brings the footer, the pin badge and the hover actions in line with the capture. The chips are
// rebuilt from nothing, since their number varies.
void CarteCapture::remplirPied() {
  auto* rangee = static_cast<QHBoxLayout*>(puces_->layout());
  // An item taken out of the layout belongs to the caller, as does its widget. The final stretch
  // has no widget, and deleting null does nothing.
  while (QLayoutItem* element = rangee->takeAt(0)) {
    delete element->widget();
    delete element;
  }
  rangee->addWidget(new ChipTechnique(libelleMode(capture_.mode)));
  rangee->addWidget(new ChipTechnique(QStringLiteral("%1x%2").arg(capture_.largeur).arg(capture_.hauteur)));
  if (capture_.annote)
    rangee->addWidget(new ChipTechnique(QStringLiteral("annotée"), attenuee(themeCourant().primaire, 0.18)));
  rangee->addStretch(1);
  date_->definirTexte(texteDate());
  date_->setToolTip(date_->texte());
  vignette_->epingle = capture_.epingle;
  vignette_->update();
  if (actions_) actions_->definirCapture(capture_);
}

QString CarteCapture::texteDate() const {
  QString texte = dateLisible(capture_.creeLe);
  if (!capture_.ecran.isEmpty()) texte += QStringLiteral(" · ") + capture_.ecran;
  return texte;
}

// An identical capture costs nothing. A changed size or annotation makes the thumbnail stale;
// another change, such as the pin, redoes the footer only. Nothing is fetched here: that waits for
// chargerVignette.
void CarteCapture::definirCapture(const Capture& capture) {
  if (capture == capture_) return;
  const bool imageChangee = capture.largeur != capture_.largeur || capture.hauteur != capture_.hauteur ||
                            capture.annote != capture_.annote || capture.annotations != capture_.annotations;
  capture_ = capture;
  remplirPied();
  if (imageChangee) oublierVignette();
}

void CarteCapture::oublierVignette() { perimee_ = true; }

CarteCapture::EtatVignette CarteCapture::etatVignette() const { return vignette_->etat; }

// A fetch that failed counts as done: it is not tried again until oublierVignette is called.
// During a fetch the call returns at once and leaves the stale mark in place, for the coroutine to
// find at its end.
void CarteCapture::chargerVignette() {
  if (enCours_) return;
  if (vignette_->etat != EtatVignette::absente && !perimee_) return;
  // Cleared before the fetch, so that a mark found afterwards was made while it ran.
  perimee_ = false;
  enCours_ = true;
  // The picture shown stays until the new one has come.
  if (vignette_->etat == EtatVignette::absente) vignette_->etat = EtatVignette::attente;
  _chargerVignette();
}

// An error leaves the image null, which montrer turns into the failed state.
Tache<void> CarteCapture::_chargerVignette() {
  QPointer<CarteCapture> garde(this);
  QImage image;
  try {
    image = co_await api_.vignette(capture_.id);
  } catch (...) {
    // The broken-picture icon says it; the card still works.
  }
  if (!garde) co_return;
  // Must come before the new call to chargerVignette below, which would otherwise return without
  // fetching.
  enCours_ = false;
  vignette_->montrer(std::move(image));
  // Forgotten while on its way: what came may be the picture as it was.
  if (perimee_) chargerVignette();
}

QColor CarteCapture::couleurBordure() const {
  return survolee_ ? palette().color(QPalette::Highlight) : attenuee(palette().color(QPalette::WindowText), 0.12);
}

void CarteCapture::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  peintre.setPen(QPen(couleurBordure(), survolee_ ? 1.5 : 1));
  peintre.setBrush(palette().color(QPalette::Window));
  // The inset is half of the 1.5 hover pen, so the border is not cut at the widget's edge.
  peintre.drawRoundedRect(QRectF(rect()).adjusted(0.75, 0.75, -0.75, -0.75), RAYON, RAYON);
}

void CarteCapture::survoler(bool survolee) {
  survolee_ = survolee;
  // Made on the first hover only, which spares a set of buttons for each card never pointed at.
  if (survolee && !actions_) {
    actions_ = new ActionsSurvol(api_, actionsCarte_, this);
    actions_->definirCapture(capture_);
    placerActions();
  }
  if (actions_) actions_->setVisible(survolee);
  if (survolee) {
    // The widget owns its effect and deletes the previous one when another is set, so each hover
    // needs a new shadow and null removes it.
    auto* ombre = new QGraphicsDropShadowEffect;
    ombre->setBlurRadius(18);
    ombre->setOffset(0, 3);
    ombre->setColor(QColor(0, 0, 0, 70));
    setGraphicsEffect(ombre);
  } else {
    setGraphicsEffect(nullptr);
  }
  update();
}

// Keeps the actions at the top right, above the thumbnail. On a card 220 wide, actions 80 wide
// start at 220 - 6 - 80 = 134.
void CarteCapture::placerActions() {
  if (!actions_) return;
  actions_->adjustSize();
  actions_->move(width() - RETRAIT - actions_->width(), RETRAIT);
  actions_->raise();
}

void CarteCapture::enterEvent(QEnterEvent* evenement) {
  QWidget::enterEvent(evenement);
  survoler(true);
}

void CarteCapture::leaveEvent(QEvent* evenement) {
  QWidget::leaveEvent(evenement);
  survoler(false);
}

void CarteCapture::resizeEvent(QResizeEvent* evenement) {
  QWidget::resizeEvent(evenement);
  placerActions();
}

void CarteCapture::mouseReleaseEvent(QMouseEvent* evenement) {
  // Releasing outside the card cancels the press.
  if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint()))
    actionsCarte_.ouvrir(capture_);
}

}  // namespace quillax
