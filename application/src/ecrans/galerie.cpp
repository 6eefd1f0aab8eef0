#include "ecrans/galerie.hpp"

#include <QVBoxLayout>

#include "composants/barre_titre.hpp"
#include "composants/separateur.hpp"

namespace quillax {

EcranGalerie::EcranGalerie(QWidget* parent) : QWidget(parent) {
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(new BarreTitre(QStringLiteral("Quillax"), QStringLiteral("capture d'écran souveraine")));
  pile->addWidget(new Separateur);
  pile->addStretch(1);
}

}  // namespace quillax
