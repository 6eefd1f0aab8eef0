#include "composants/barre_titre.hpp"

#include <QHBoxLayout>
#include <QLabel>

#include "theme.hpp"

namespace quillax {

BarreTitre::BarreTitre(const QString& titre, const QString& sousTitre, QWidget* parent)
    : QWidget(parent) {
  auto* libelle = new QLabel(titre);
  auto* complement = new QLabel(sousTitre);
  setFixedHeight(56);
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(16, 0, 8, 0);
  rangee->setSpacing(10);
  libelle->setFont(policeTitre(20, QFont::DemiBold));
  complement->setFont(policeTitre(14, QFont::Normal, true));
  complement->setForegroundRole(QPalette::PlaceholderText);
  complement->setVisible(!sousTitre.isEmpty());
  rangee->addWidget(libelle, 0, Qt::AlignVCenter);
  rangee->addWidget(complement, 0, Qt::AlignVCenter);
  rangee->addStretch(1);
}

}  // namespace quillax
