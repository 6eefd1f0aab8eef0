/*
 * Shows the state of the macOS screen-recording permission with two buttons, one opening the
 * system settings and one asking for a check. The row does not run the check: it emits verifier,
 * and its owner passes the outcome back through definir, which the constructor also uses for the
 * first display.
 */
#include "ecrans/reglages/ligne_autorisation.hpp"

#include <QHBoxLayout>
#include <QVBoxLayout>

#include "apparence/theme.hpp"
#include "composants/boutons.hpp"
#include "composants/texte_limite.hpp"
#include "plateforme/reglages_systeme.hpp"

namespace quillax {

LigneAutorisationEcran::LigneAutorisationEcran(std::optional<bool> etat, bool verification, QWidget* parent)
    : QWidget(parent),
      etat_(new TexteLimite(2)),
      reglages_(bouton(Variante::contour, QStringLiteral("Réglages Système"))),
      verifier_(bouton(Variante::contour, QString())) {
  auto* textes = new QVBoxLayout;
  textes->setSpacing(2);
  textes->addWidget(new QLabel(QStringLiteral("Enregistrement de l'écran")));
  auto* note = new QLabel(QStringLiteral(
      "macOS n'applique l'autorisation qu'aux nouveaux processus: vérifier redémarre le moteur de capture."));
  note->setWordWrap(true);
  note->setFont(policeInterface(11));
  note->setForegroundRole(QPalette::PlaceholderText);
  textes->addWidget(note);

  etat_->setFont(policeMono(12));
  etat_->setMaximumWidth(220);

  auto* rangee = new QHBoxLayout(this);
  rangee->setContentsMargins(0, 0, 0, 0);
  rangee->setSpacing(12);
  rangee->addLayout(textes, 1);
  rangee->addWidget(etat_);
  rangee->addWidget(reglages_);
  rangee->addWidget(verifier_);

  connect(reglages_, &QPushButton::clicked, this, [] { ouvrirReglagesEcranSysteme(); });
  connect(verifier_, &QPushButton::clicked, this, &LigneAutorisationEcran::verifier);
  definir(etat, verification);
}

// The state has three values: no value reads "indéterminée", true "accordée" and false "refusée".
void LigneAutorisationEcran::definir(std::optional<bool> etat, bool verification) {
  // An empty optional does not equal false, so an undetermined state is not painted red.
  const bool refusee = etat == false;
  etat_->definirTexte(!etat     ? QStringLiteral("indéterminée")
                      : *etat   ? QStringLiteral("accordée")
                                : QStringLiteral("refusée: aucune capture possible"));
  // Starting from a fresh palette removes the red left by an earlier refusal.
  QPalette couleurs;
  if (refusee) couleurs.setColor(QPalette::WindowText, ROUGE_ERREUR);
  etat_->setPalette(couleurs);
  // Both buttons stay disabled during a check, which prevents a second request before the first is
  // answered.
  reglages_->setEnabled(!verification);
  verifier_->setEnabled(!verification);
  verifier_->setText(verification ? QStringLiteral("Vérification…") : QStringLiteral("Vérifier"));
}

QString LigneAutorisationEcran::texteEtat() const { return etat_->texte(); }

}  // namespace quillax
