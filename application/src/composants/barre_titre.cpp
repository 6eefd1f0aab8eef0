#include "composants/barre_titre.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "apparence/theme.hpp"
#include "composants/bouton_icone.hpp"

namespace quillax {

namespace {

// The title: cut with an ellipsis when the bar is too narrow for it, rather than pushing
// the actions out.
class TitreCoupe : public QLabel {
 public:
  using QLabel::QLabel;
  QSize minimumSizeHint() const override { return {fontMetrics().horizontalAdvance(QStringLiteral("…")) * 3, sizeHint().height()}; }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter peintre(this);
    peintre.setPen(palette().color(foregroundRole()));
    peintre.drawText(contentsRect(), Qt::AlignLeft | Qt::AlignVCenter,
                     fontMetrics().elidedText(text(), Qt::ElideRight, contentsRect().width()));
  }
};

}  // namespace

BarreTitre::BarreTitre(const QString& titre, const QString& sousTitre, QWidget* parent)
    : QWidget(parent),
      retour_(new BoutonIcone(iconeRetour, QStringLiteral("Retour"))),
      titre_(new TitreCoupe(titre)),
      apresTitre_(new QHBoxLayout),
      actions_(new QHBoxLayout) {
  QLabel* libelle = titre_;
  auto* complement = new QLabel(sousTitre);
  setFixedHeight(56);
  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(16, 0, 8, 0);
  rangee->setSpacing(10);
  libelle->setFont(policeTitre(20, QFont::DemiBold));
  complement->setFont(policeTitre(14, QFont::Normal, true));
  complement->setForegroundRole(QPalette::PlaceholderText);
  retour_->hide();
  actions_->setSpacing(4);
  rangee->addWidget(retour_, 0, Qt::AlignVCenter);
  rangee->addWidget(libelle, 0, Qt::AlignVCenter);
  rangee->addWidget(complement, 0, Qt::AlignVCenter);
  // Only once it has a parent: shown before, it would open as a window of its own for a
  // moment (and close any menu open at that time).
  complement->setVisible(!sousTitre.isEmpty());
  apresTitre_->setSpacing(0);
  rangee->addLayout(apresTitre_);
  rangee->addStretch(1);
  rangee->addLayout(actions_);
  connect(retour_, &QToolButton::clicked, this, &BarreTitre::retour);
}

void BarreTitre::montrerRetour() {
  retour_->show();
  // The button brings its own space: the title stays where the icon's frame ends.
  layout()->setContentsMargins(8, 0, 8, 0);
}

void BarreTitre::ajouterApresTitre(QWidget* element, int espace) {
  apresTitre_->addSpacing(espace);
  apresTitre_->addWidget(element, 0, Qt::AlignVCenter);
}

void BarreTitre::definirTitre(const QString& titre) { titre_->setText(titre); }

void BarreTitre::ajouterAction(QWidget* action) { actions_->addWidget(action, 0, Qt::AlignVCenter); }

}  // namespace quillax
