/*
 * Shows the state of the engine's restart as a tinted strip with an icon, a title, an optional
 * detail and, after giving up, two buttons. suivre is the one entry point: it stores the state,
 * then sets texts, visibility and icon from it. The painting code reads the stored state again, so
 * icon, background and edge share one colour. A retry is only signalled; acting on it is left to
 * whoever listens.
 */
#include "ecrans/galerie/bandeau_moteur.hpp"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "composants/icones.hpp"
#include "ecrans/commun/bouton_diagnostic.hpp"

namespace quillax {

namespace {

constexpr int LARGEUR_LISERE = 3;
constexpr int COTE_ICONE = 20;
const QColor AMBRE{0xB2, 0x6A, 0x00};

// Red once the restarts are given up, amber for any other state.
QColor teinte(EtatRelance relance) { return relance == EtatRelance::abandonnee ? ROUGE_ERREUR : AMBRE; }

}  // namespace

BandeauMoteur::BandeauMoteur(Contexte contexte, QWidget* parent)
    : QWidget(parent), icone_(new QLabel), titre_(new QLabel), detail_(new QLabel), actions_(new QWidget) {
  titre_->setFont(policeInterface(13, QFont::DemiBold));
  titre_->setWordWrap(true);
  detail_->setFont(policeInterface(12));
  detail_->setForegroundRole(QPalette::PlaceholderText);
  detail_->setWordWrap(true);
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  icone_->setFixedSize(COTE_ICONE, COTE_ICONE);

  auto* textes = new QVBoxLayout;
  textes->setContentsMargins(0, 0, 0, 0);
  textes->setSpacing(2);
  textes->addWidget(titre_);
  textes->addWidget(detail_);

  auto* reessai = bouton(Variante::plein, QStringLiteral("Réessayer"));
  connect(reessai, &QPushButton::clicked, this, &BandeauMoteur::reessayer);
  auto* boutons = new QHBoxLayout(actions_);
  boutons->setContentsMargins(0, 0, 0, 0);
  boutons->setSpacing(8);
  boutons->addWidget(reessai);
  boutons->addWidget(new BoutonDiagnostic(contexte));

  auto* rangee = new QHBoxLayout(this);
  // The left margin is 3 + 14 = 17, so the content stands 14 from the coloured edge, as it does
  // from the right side.
  rangee->setContentsMargins(LARGEUR_LISERE + 14, 10, 14, 10);
  rangee->setSpacing(12);
  rangee->addWidget(icone_, 0, Qt::AlignTop);
  rangee->addLayout(textes, 1);
  rangee->addWidget(actions_, 0, Qt::AlignVCenter);
  // Nothing to tell until suivre reports a restart.
  hide();
}

void BandeauMoteur::suivre(EtatRelance relance, const std::optional<QString>& detail) {
  // Stored first: peindreIcone and paintEvent take their colour from it.
  relance_ = relance;
  if (relance == EtatRelance::aucune) {
    hide();
    return;
  }
  const bool abandonnee = relance == EtatRelance::abandonnee;
  titre_->setText(abandonnee ? TITRE_ABANDON : TITRE_RELANCE);
  detail_->setText(detail.value_or(QString()));
  // A missing or empty detail hides its label, so that no blank line is left under the title.
  detail_->setVisible(detail.has_value() && !detail->isEmpty());
  actions_->setVisible(abandonnee);
  peindreIcone();
  show();
  // When the strip is already visible, show() repaints nothing; going from restarting to given up
  // needs this to change the background colour.
  update();
}

void BandeauMoteur::peindreIcone() {
  const QColor couleur = teinte(relance_);
  const QIcon icone = relance_ == EtatRelance::abandonnee ? iconeErreur(couleur) : iconeActualiser(couleur);
  // Rendered for the screen's pixel ratio: at 2, the 20 unit icon gets 40 pixels a side and stays
  // sharp.
  icone_->setPixmap(icone.pixmap(QSize(COTE_ICONE, COTE_ICONE), devicePixelRatioF()));
}

void BandeauMoteur::changeEvent(QEvent* evenement) {
  QWidget::changeEvent(evenement);
  if (evenement->type() == QEvent::PaletteChange) peindreIcone();
}

void BandeauMoteur::paintEvent(QPaintEvent*) {
  QPainter peintre(this);
  const QColor couleur = teinte(relance_);
  peintre.fillRect(rect(), attenuee(couleur, 0.10));
  // Painted after the background, which covers the whole strip and would hide it.
  peintre.fillRect(QRect(0, 0, LARGEUR_LISERE, height()), couleur);
}

}  // namespace quillax
