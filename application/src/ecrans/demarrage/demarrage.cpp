/*
 * Drives the start as a small state machine. _demarrer awaits the engine, the settings and the
 * permission in turn, and definirEtat turns each outcome into what the stacked layout shows: the
 * launch view, or a gallery or permission screen created on demand. A retry, or the backend's
 * signal after a failure, runs the same path again.
 */
#include "ecrans/demarrage/demarrage.hpp"

#include "apparence/theme.hpp"
#include "ecrans/autorisation/autorisation.hpp"
#include "ecrans/demarrage/vue_lancement.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "noyau/journal.hpp"

namespace quillax {

EcranDemarrage::EcranDemarrage(Contexte contexte, Autorisation autorisation, QWidget* parent)
    : QWidget(parent),
      contexte_(contexte),
      autorisation_(autorisation),
      pile_(new QStackedLayout(this)),
      vue_(new VueLancement(contexte)) {
  pile_->setContentsMargins(0, 0, 0, 0);
  pile_->addWidget(vue_);
  connect(vue_, &VueLancement::reessayer, this, [this] { _demarrer(); });
  connect(&contexte_.backend, &Backend::demarragesChange, this, &EcranDemarrage::_moteurRevenu);
  // Outside enCours this is ignored, since montrerProgression would hide the error being shown.
  connect(&contexte_.backend, &Backend::attenteChange, this, [this] {
    if (_etat == _EtatDemarrage::enCours) vue_->montrerProgression(contexte_.backend.attente().value_or(QString()));
  });
  _demarrer();
}

QWidget* EcranDemarrage::ecranAffiche() const { return ecran_; }

Tache<void> EcranDemarrage::_demarrer() {
  // The widget can be destroyed during any co_await, so the guard is tested before members are
  // touched again.
  QPointer<EcranDemarrage> garde(this);
  definirEtat(_EtatDemarrage::enCours);
  const bool demarre = co_await contexte_.backend.demarrer();
  if (!garde) co_return;
  if (!demarre) {
    definirEtat(_EtatDemarrage::erreur);
    co_return;
  }
  // Unreadable settings do not stop the start: the theme simply stays as it was.
  try {
    const Reglages reglages = co_await contexte_.api.lireReglages();
    modeTheme().definir(modeDepuisReglage(reglages.value(QStringLiteral("theme"))));
  } catch (...) {
  }
  if (!garde) co_return;
  // Only an answer equal to false leads to the permission screen; a failed query leaves this true.
  bool autorisee = true;
  if (autorisation_ == Autorisation::demander) {
    try {
      autorisee = co_await contexte_.api.autorisationEcran() != false;
    } catch (...) {
    }
  }
  if (!garde) co_return;
  definirEtat(autorisee ? _EtatDemarrage::pret : _EtatDemarrage::autorisation);
}

void EcranDemarrage::_moteurRevenu() {
  if (_etat == _EtatDemarrage::erreur) _demarrer();
}

void EcranDemarrage::definirEtat(_EtatDemarrage etat) {
  _etat = etat;
  const bool remplace = etat == _EtatDemarrage::pret || etat == _EtatDemarrage::autorisation;
  // A screen is kept only when the same state is set again; going from autorisation to pret
  // replaces it.
  if (ecran_ && (!remplace || etatEcran_ != etat)) {
    pile_->removeWidget(ecran_);
    // The permission screen's own callback leads here, so deleting it at once would destroy it
    // while its code is still running.
    ecran_->deleteLater();
    ecran_ = nullptr;
  }
  if (remplace && !ecran_) {
    if (etat == _EtatDemarrage::pret)
      ecran_ = new EcranGalerie(contexte_);
    else
      ecran_ = new EcranAutorisation([this] { definirEtat(_EtatDemarrage::pret); }, contexte_);
    etatEcran_ = etat;
    pile_->addWidget(ecran_);
  }
  if (ecran_) {
    pile_->setCurrentWidget(ecran_);
  } else {
    if (etat == _EtatDemarrage::erreur)
      vue_->montrerErreur(contexte_.backend.derniereErreur().value_or(QString()), contexte_.backend.moteurEmbarque());
    else
      vue_->montrerProgression(contexte_.backend.attente().value_or(QString()));
    pile_->setCurrentWidget(vue_);
  }
  emit etatChange(etat);
}

}  // namespace quillax
