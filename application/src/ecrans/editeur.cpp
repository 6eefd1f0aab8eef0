#include "ecrans/editeur.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QVBoxLayout>

#include "composants/boutons.hpp"
#include "composants/chip_technique.hpp"
#include "composants/separateur.hpp"
#include "navigateur.hpp"
#include "taches_qt.hpp"
#include "theme.hpp"

namespace quillax {

EcranEditeur::EcranEditeur(Capture capture, ApiQuillax& api, QWidget* parent)
    : QWidget(parent), capture_(std::move(capture)), api_(api), zone_(new QWidget) {
  auto* barre = new QWidget;
  barre->setFixedHeight(56);
  auto* rangee = new QHBoxLayout(barre);
  rangee->setContentsMargins(8, 0, 16, 0);
  rangee->setSpacing(10);
  QPushButton* retour = bouton(Variante::texte, QStringLiteral("Retour"));
  connect(retour, &QPushButton::clicked, this, [this] {
    if (Navigateur* navigateur = Navigateur::de(this)) navigateur->fermer(this);
  });
  auto* titre = new QLabel(QStringLiteral("Capture"));
  titre->setFont(policeTitre(20, QFont::DemiBold));
  rangee->addWidget(retour);
  rangee->addWidget(titre);
  rangee->addWidget(new ChipTechnique(QStringLiteral("%1x%2").arg(capture_.largeur).arg(capture_.hauteur)));
  rangee->addStretch(1);

  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(barre);
  pile->addWidget(new Separateur);
  pile->addWidget(zone_, 1);
  zone_->setAttribute(Qt::WA_TransparentForMouseEvents);
  setAutoFillBackground(true);
  _charger();
}

Tache<void> EcranEditeur::_charger() {
  QPointer<EcranEditeur> garde(this);
  try {
    const QByteArray octets = co_await api_.imageBytes(capture_.id);
    QImage image = co_await enArrierePlan([octets] { return QImage::fromData(octets); });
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
  QSize taille = image_.deviceIndependentSize().toSize().scaled(cadre.size(), Qt::KeepAspectRatio);
  if (taille.width() > image_.width()) taille = image_.size();
  QRect place(QPoint(0, 0), taille);
  place.moveCenter(cadre.center());
  peintre.drawImage(place, image_);
}

}  // namespace quillax
