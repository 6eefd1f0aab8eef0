/*
 * Shows one capture's picture centred under a title bar that has a back button and a label with
 * the pixel size. The constructor builds the column and starts `_charger()`, which fetches the
 * bytes, decodes them in the background and stores the image; `paintEvent` then draws it inside
 * the area that `zone_` occupies. Until then, or after a failed load, no picture is drawn, and a
 * failure is told through the navigator.
 */
#include "ecrans/editeur.hpp"

#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "composants/barre_titre.hpp"
#include "composants/chip_technique.hpp"
#include "composants/separateur.hpp"
#include "navigateur.hpp"
#include "taches_qt.hpp"

namespace quillax {

EcranEditeur::EcranEditeur(Capture capture, ApiQuillax& api, QWidget* parent)
    : QWidget(parent), capture_(std::move(capture)), api_(api), zone_(new QWidget) {
  auto* barre = new BarreTitre(QStringLiteral("Capture"));
  barre->montrerRetour();
  connect(barre, &BarreTitre::retour, this, [this] {
    if (Navigateur* navigateur = Navigateur::de(this)) navigateur->fermer(this);
  });
  barre->ajouterAction(new ChipTechnique(QStringLiteral("%1x%2").arg(capture_.largeur).arg(capture_.hauteur)));

  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(barre);
  pile->addWidget(new Separateur);
  pile->addWidget(zone_, 1);
  // `zone_` just reserves the space: the screen paints the picture itself, so the mouse goes
  // through to it.
  zone_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAutoFillBackground(true);
  _charger();
}

Tache<void> EcranEditeur::_charger() {
  QPointer<EcranEditeur> garde(this);
  try {
    const QByteArray octets = co_await api_.imageBytes(capture_.id);
    // Made outside the co_await: g++ 12 destroys a capturing lambda made inside one twice.
    Tache<QImage> decodage = enArrierePlan([octets] { return QImage::fromData(octets); });
    QImage image = co_await decodage;
    // The screen may have been closed during either wait, so no member is touched before this
    // check.
    if (!garde) co_return;
    image_ = std::move(image);
    update();
  } catch (...) {
    if (garde)
      if (Navigateur* navigateur = Navigateur::de(this))
        navigateur->informer(texteErreur(std::current_exception()));
  }
}

void EcranEditeur::paintEvent(QPaintEvent*) {
  if (image_.isNull()) return;
  QPainter peintre(this);
  peintre.setRenderHint(QPainter::SmoothPixmapTransform);
  const QRect cadre = zone_->geometry().adjusted(24, 24, -24, -24);
  // Fits the frame without enlarging: a 400x300 image in a 1000x900 frame first becomes 1000x750,
  // then goes back to 400x300.
  QSize taille = image_.deviceIndependentSize().toSize().scaled(cadre.size(), Qt::KeepAspectRatio);
  if (taille.width() > image_.width()) taille = image_.size();
  QRect place(QPoint(0, 0), taille);
  place.moveCenter(cadre.center());
  peintre.drawImage(place, image_);
}

}  // namespace quillax
