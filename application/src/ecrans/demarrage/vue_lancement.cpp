/*
 * Lays out the launch view: a fixed heading above two panels, one for progress and one for
 * failure. montrerProgression and montrerErreur fill their panel and swap the visibility, so one
 * panel shows at a time. The view keeps no state of the start and only passes the retry click on
 * through reessayer.
 */
#include "ecrans/demarrage/vue_lancement.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/barre_accent.hpp"
#include "composants/boutons.hpp"
#include "composants/icones.hpp"
#include "composants/indicateur_progression.hpp"
#include "ecrans/commun/bouton_diagnostic.hpp"

namespace quillax {

namespace {

// Used both as the detail label's fixed width and to compute its height; the two must agree or
// wrapped text would be cut or leave a gap.
constexpr int LARGEUR_DETAIL = 520;

// The label has no parent yet: it gets one, and with it an owner, once its layout belongs to a
// widget.
QLabel* centre(const QString& texte, const QFont& police) {
  auto* label = new QLabel(texte);
  label->setFont(police);
  label->setAlignment(Qt::AlignHCenter);
  return label;
}

}  // namespace

VueLancement::VueLancement(Contexte contexte, QWidget* parent)
    : QWidget(parent),
      progression_(new QWidget),
      erreur_(new QWidget),
      indicateur_(new IndicateurProgression(22)),
      precision_(centre(QString(), policeInterface(12))),
      detail_(centre(QString(), policeInterface(13))),
      conseil_(centre(QString(), policeMono(12))) {
  auto* colonne = new QVBoxLayout;
  colonne->setSpacing(0);
  colonne->addWidget(centre(QStringLiteral("Quillax"), policeTitre(40, QFont::Bold)));
  colonne->addSpacing(8);
  colonne->addWidget(new BarreAccent(60, 3), 0, Qt::AlignHCenter);
  colonne->addSpacing(10);
  auto* devise = centre(QStringLiteral("capture d'écran souveraine"), policeTitre(15, QFont::Normal, true));
  // A palette role rather than a fixed colour, so the muted text follows a palette change.
  devise->setForegroundRole(QPalette::PlaceholderText);
  colonne->addWidget(devise);
  colonne->addSpacing(36);

  auto* enCours = new QVBoxLayout(progression_);
  enCours->setContentsMargins(0, 0, 0, 0);
  enCours->setSpacing(14);
  enCours->addWidget(indicateur_, 0, Qt::AlignHCenter);
  enCours->addWidget(centre(QStringLiteral("Démarrage du moteur de capture…"), policeInterface(13)));
  precision_->setForegroundRole(QPalette::PlaceholderText);
  precision_->setWordWrap(true);
  enCours->addWidget(precision_);
  colonne->addWidget(progression_);

  auto* echec = new QVBoxLayout(erreur_);
  echec->setContentsMargins(0, 0, 0, 0);
  echec->setSpacing(10);
  auto* icone = new QLabel;
  icone->setPixmap(iconeErreur(ROUGE_ERREUR).pixmap(40, 40));
  echec->addWidget(icone, 0, Qt::AlignHCenter);
  echec->addWidget(centre(QStringLiteral("Le moteur de capture ne répond pas."), policeInterface(15, QFont::DemiBold)));
  detail_->setWordWrap(true);
  detail_->setFixedWidth(LARGEUR_DETAIL);
  // Lets the user select the error text with the mouse and copy it.
  detail_->setTextInteractionFlags(Qt::TextSelectableByMouse);
  echec->addWidget(detail_, 0, Qt::AlignHCenter);
  conseil_->setForegroundRole(QPalette::PlaceholderText);
  echec->addWidget(conseil_);
  echec->addSpacing(8);
  auto* actions = new QHBoxLayout;
  actions->setSpacing(10);
  actions->addStretch(1);
  auto* reessai = bouton(Variante::plein, QStringLiteral("Réessayer"));
  actions->addWidget(reessai);
  actions->addWidget(new BoutonDiagnostic(contexte));
  actions->addStretch(1);
  echec->addLayout(actions);
  colonne->addWidget(erreur_);

  auto* racine = new QVBoxLayout(this);
  // Equal stretches above and below keep the column centred vertically, whichever panel is
  // showing.
  racine->addStretch(1);
  racine->addLayout(colonne);
  racine->addStretch(1);

  connect(reessai, &QPushButton::clicked, this, &VueLancement::reessayer);
  // Hides the failure panel from the outset; until a first call both panels would show, one under
  // the other.
  montrerProgression();
}

void VueLancement::montrerProgression(const QString& precision) {
  precision_->setText(precision);
  // An empty label would still take a line and its spacing, so it is hidden when there is nothing
  // to add.
  precision_->setVisible(!precision.isEmpty());
  erreur_->hide();
  progression_->show();
}

// The text is set before its height is measured, because heightForWidth answers for the current
// text. An empty detail hides the label, leaving the title, the advice and the buttons.
void VueLancement::montrerErreur(const QString& detail, bool moteurEmbarque) {
  detail_->setText(detail);
  // Centred, the label would get its one-line hint: it is given the height its text needs.
  detail_->setFixedHeight(detail_->heightForWidth(LARGEUR_DETAIL));
  detail_->setVisible(!detail.isEmpty());
  // Reinstalling is advised only when the engine comes with the application; otherwise the user is
  // pointed to the script that starts it by hand.
  conseil_->setText(moteurEmbarque ? QStringLiteral("Si le problème persiste, réinstallez Quillax.")
                                   : QStringLiteral("Lancement manuel: backend/run.sh"));
  progression_->hide();
  erreur_->show();
}

}  // namespace quillax
