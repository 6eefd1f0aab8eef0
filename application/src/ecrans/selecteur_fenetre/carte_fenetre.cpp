/*
 * Draws one window of the picker as a tile, with a preview area above a name and size line and a
 * title line. The preview's state lives in ZoneApercu and moves from absent to attente, then to
 * image or echec. definirApercu starts that path and hands the task to the coroutine _attendre,
 * which ends by passing montrer either the decoded picture or a null one. Hovering only changes
 * the border, and a left release inside the card runs the callback received at construction.
 */
#include "ecrans/selecteur_fenetre/carte_fenetre.hpp"

#include <QEnterEvent>
#include <QHBoxLayout>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/chip_technique.hpp"
#include "composants/icones.hpp"
#include "composants/indicateur_progression.hpp"
#include "composants/texte_limite.hpp"

namespace quillax {

namespace {

constexpr int RAYON = 8;
constexpr int MARGE = 8;
constexpr int COTE_ICONE_ECHEC = 48;

}  // namespace

// The preview on its tinted background: a small ring while it is pending, the picture, or
// a dim window icon when it failed.
class ZoneApercu : public QWidget {
 public:
  // The ring belongs to no layout, so resizeEvent has to place it. It stays hidden until
  // attendre() is called.
  explicit ZoneApercu(QWidget* parent) : QWidget(parent), anneau_(new IndicateurProgression(18, this)) {
    anneau_->hide();
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    setMinimumHeight(40);
  }

  CarteFenetre::EtatApercu etat() const { return etat_; }
  void attendre() {
    etat_ = CarteFenetre::EtatApercu::attente;
    anneau_->show();
  }
  // A null image is how a failed preview arrives here. The state is worked out before the move,
  // since afterwards the parameter no longer holds the picture to test.
  void montrer(QImage image) {
    anneau_->hide();
    etat_ = image.isNull() ? CarteFenetre::EtatApercu::echec : CarteFenetre::EtatApercu::image;
    image_ = std::move(image);
    update();
  }

 protected:
  // Centres the ring by subtracting its own centre from the zone's: a zone 200 wide and a ring 18
  // wide give x = 99 - 8 = 91.
  void resizeEvent(QResizeEvent*) override { anneau_->move(rect().center() - anneau_->rect().center()); }
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    peintre.setRenderHint(QPainter::Antialiasing);
    peintre.setRenderHint(QPainter::SmoothPixmapTransform);
    const QColor texte = palette().color(QPalette::WindowText);
    peintre.setPen(Qt::NoPen);
    peintre.setBrush(attenuee(texte, 0.05));
    peintre.drawRoundedRect(QRectF(rect()), RAYON - 2, RAYON - 2);
    if (etat_ == CarteFenetre::EtatApercu::image) {
      // Fits the picture with 4 pixels free on each side. In a 240x150 zone the room is 232x142,
      // so a 1920x1080 picture is drawn at 232x130. The ratio is kept, so comparing widths is
      // enough to detect an enlargement below.
      QSize taille = image_.size().scaled(rect().size() - QSize(8, 8), Qt::KeepAspectRatio);
      // A small window is shown at its own size rather than blown up.
      if (taille.width() > image_.width()) taille = image_.size();
      QRect cible(QPoint(0, 0), taille);
      cible.moveCenter(rect().center());
      peintre.drawImage(cible, image_);
    } else if (etat_ == CarteFenetre::EtatApercu::echec) {
      QRect cible(0, 0, COTE_ICONE_ECHEC, COTE_ICONE_ECHEC);
      cible.moveCenter(rect().center());
      iconeFenetre(attenuee(texte, 0.25)).paint(&peintre, cible);
    }
  }

 private:
  IndicateurProgression* anneau_;
  CarteFenetre::EtatApercu etat_ = CarteFenetre::EtatApercu::absent;
  QImage image_;
};

CarteFenetre::CarteFenetre(Fenetre fenetre, std::function<void()> choisir, QWidget* parent)
    : QWidget(parent), fenetre_(std::move(fenetre)), choisir_(std::move(choisir)), apercu_(new ZoneApercu(this)) {
  setCursor(Qt::PointingHandCursor);
  setAttribute(Qt::WA_Hover);
  // A window whose program is unknown is named by its title, on the first line.
  const bool sansApplication = fenetre_.application.isEmpty();
  auto* application = new TexteLimite(1);
  application->setFont(policeInterface(13, QFont::DemiBold));
  application->definirTexte(sansApplication ? fenetre_.titre : fenetre_.application);
  // Ignoring the width hint keeps a long name from widening the card; the text takes the room the
  // layout leaves it.
  application->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  auto* titre = new TexteLimite(1);
  titre->setFont(policeInterface(11));
  titre->setForegroundRole(QPalette::PlaceholderText);
  titre->definirTexte(fenetre_.titre);
  titre->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
  titre->setVisible(!sansApplication && !fenetre_.titre.isEmpty() && fenetre_.titre != fenetre_.application);

  auto* ligne = new QHBoxLayout;
  ligne->setSpacing(6);
  ligne->addWidget(application, 1);
  ligne->addWidget(new ChipTechnique(QStringLiteral("%1x%2").arg(fenetre_.largeur).arg(fenetre_.hauteur)));
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(MARGE, MARGE, MARGE, MARGE);
  pile->setSpacing(6);
  pile->addWidget(apercu_, 1);
  pile->addLayout(ligne);
  pile->addWidget(titre);
}

CarteFenetre::EtatApercu CarteFenetre::etatApercu() const { return apercu_->etat(); }

// The state guard makes repeated calls harmless. attendre() has to come before the wait starts: if
// the wait ended at once, a later attendre() would put the ring back over the finished preview.
void CarteFenetre::definirApercu(Tache<QByteArray> apercu) {
  if (apercu_->etat() != EtatApercu::absent) return;
  apercu_->attendre();
  _attendre(std::move(apercu));
}

// The card can be destroyed while the bytes are on their way, so the result is kept in a local and
// the card is touched only after garde has been checked.
Tache<void> CarteFenetre::_attendre(Tache<QByteArray> apercu) {
  QPointer<CarteFenetre> garde(this);
  QImage image;
  try {
    const QByteArray octets = co_await apercu;
    // Bytes that are not a valid PNG leave the image null, so they end in the same echec state as
    // an exception.
    image.loadFromData(octets, "PNG");
  } catch (...) {
    // Whatever the failure, the card shows the dim icon and can still be chosen.
  }
  if (garde) garde->apercu_->montrer(std::move(image));
}

QColor CarteFenetre::couleurBordure() const {
  return survolee_ ? palette().color(QPalette::Highlight) : attenuee(palette().color(QPalette::WindowText), 0.12);
}

void CarteFenetre::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::Antialiasing);
  const qreal epaisseur = survolee_ ? 2 : 1;
  peintre.setPen(QPen(couleurBordure(), epaisseur));
  peintre.setBrush(Qt::NoBrush);
  // A stroke is centred on its path, so the rectangle is inset by half the pen: 1 pixel when
  // hovered, 0.5 otherwise. Without this the widget's edge would clip the outer half.
  const qreal demi = epaisseur / 2;
  peintre.drawRoundedRect(QRectF(rect()).adjusted(demi, demi, -demi, -demi), RAYON, RAYON);
}

void CarteFenetre::enterEvent(QEnterEvent* evenement) {
  QWidget::enterEvent(evenement);
  survolee_ = true;
  update();
}

void CarteFenetre::leaveEvent(QEvent* evenement) {
  QWidget::leaveEvent(evenement);
  survolee_ = false;
  update();
}

void CarteFenetre::mouseReleaseEvent(QMouseEvent* evenement) {
  // Qt sends the release to the widget that took the press even if the pointer has left it, so the
  // test on rect() lets the user cancel by dragging out before letting go.
  if (evenement->button() == Qt::LeftButton && rect().contains(evenement->position().toPoint())) choisir_();
}

}  // namespace quillax
