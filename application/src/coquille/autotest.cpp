/*
 * Drives one capture from start to finish without a user, each step set off by a signal from the
 * screens and then a delay on the context's clock. The start screen's gallery triggers the launch,
 * and the page stack then reports each arriving screen, which is handed to the selector's or the
 * editor's step. enAutotest_ gates both steps, so screens opened outside the run are left alone.
 * Screens can close during a delay, hence the QPointer checks before each is used again.
 */
#include "coquille/autotest.hpp"

#include <memory>

#include "annotations/forme.hpp"
#include "annotations/ligne.hpp"
#include "annotations/masque.hpp"
#include "annotations/texte.hpp"
#include "capture/service_capture.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/galerie/galerie.hpp"
#include "ecrans/selecteur_zone/selecteur_zone.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/dossier_donnees.hpp"
#include "noyau/horloge.hpp"
#include "noyau/journal.hpp"

namespace quillax {

using namespace annotations;

namespace {

// An arrow, a rectangle, a text and a pixelation, in picture pixels.
ListeAnnotations objetsAutotest() {
  // The points given all lie within 700 by 450, the size of ZONE_AUTOTEST, so they also fit the
  // picture of the "zone" mode.
  ListeAnnotations objets;
  objets.push_back(std::make_unique<Ligne>(QPointF(70, 320), QPointF(330, 110), true, 0xFFD43A2F, 6));
  objets.push_back(std::make_unique<Forme>(QRectF(QPointF(350, 120), QPointF(590, 280)), QStringLiteral("rectangle"),
                                           0xFF2B5FD9, 6));
  objets.push_back(
      std::make_unique<Texte>(QPointF(70, 350), QStringLiteral("Vérifié par autotest"), 30, 0xFFD43A2F, 4));
  objets.push_back(std::make_unique<Masque>(QRectF(QPointF(90, 60), QPointF(270, 150)), true, 0xFF2B5FD9, 4));
  return objets;
}

}  // namespace

std::optional<QString> autotest() {
  auto mode = variableEnvironnement("QUILLAX_AUTOTEST");
  auto donnees = variableEnvironnement("QUILLAX_DONNEES");
  if (!mode || mode->isEmpty() || !donnees || donnees->isEmpty()) return std::nullopt;
  return mode;
}

PiloteAutotest::PiloteAutotest(QString mode, Contexte contexte, QObject* parent)
    : QObject(parent), mode_(std::move(mode)), contexte_(contexte) {}

void PiloteAutotest::suivre(EcranDemarrage& demarrage) {
  connect(&demarrage, &EcranDemarrage::etatChange, this, [this, &demarrage](_EtatDemarrage etat) {
    auto* galerie = qobject_cast<EcranGalerie*>(demarrage.ecranAffiche());
    if (etat != _EtatDemarrage::pret || !galerie || lancementProgramme_) return;
    // The start screen shows its gallery before it tells: in a visible window it is shown already.
    if (galerie->isVisible())
      _programmerLancement();
    else
      connect(galerie, &EcranGalerie::affichee, this, &PiloteAutotest::_programmerLancement, Qt::SingleShotConnection);
  });
}

void PiloteAutotest::suivre(Navigateur& navigateur) {
  connect(&navigateur, &Navigateur::arrive, this, &PiloteAutotest::_surEcran);
}

void PiloteAutotest::_programmerLancement() {
  // Once per process, whatever gallery shows first.
  if (lancementProgramme_) return;
  // Set before the delay starts, so that another gallery showing in those two seconds does not
  // schedule a second run.
  lancementProgramme_ = true;
  contexte_.horloge.minuterie(DELAI_LANCEMENT_AUTOTEST, this, [this] { lancer(); });
}

void PiloteAutotest::lancer() {
  journal(QStringLiteral("autotest: lancement du mode ") + mode_);
  // Comes before the capture starts, because the selector and editor steps ignore screens that
  // arrive while the flag is false.
  _definirEnAutotest(true);
  ServiceCapture& capture = contexte_.capture;
  if (mode_ == QLatin1String("plein"))
    capture.capturerPlein();
  else if (mode_ == QLatin1String("zone"))
    capture.capturerZone();
  else if (mode_ == QLatin1String("fenetre"))
    capture.capturerFenetre();
}

// Changes the run's flag and the capture service's toujoursEditer together, so the editor is
// forced open only while the run lasts.
void PiloteAutotest::_definirEnAutotest(bool enAutotest) {
  enAutotest_ = enAutotest;
  contexte_.capture.toujoursEditer = enAutotest;
}

void PiloteAutotest::_surEcran(QWidget* ecran) {
  if (auto* selecteur = qobject_cast<EcranSelecteurZone*>(ecran))
    _surSelecteur(selecteur);
  else if (auto* editeur = qobject_cast<EcranEditeur*>(ecran))
    _surEditeur(editeur);
}

void PiloteAutotest::_surSelecteur(EcranSelecteurZone* selecteur) {
  // Only the "zone" mode picks an area by itself; in another mode a selector waits for the user.
  if (!enAutotest_ || mode_ != QLatin1String("zone")) return;
  Horloge& horloge = contexte_.horloge;
  QPointer<EcranSelecteurZone> garde(selecteur);
  auto choisirPlusTard = [&horloge, garde] {
    // Checked again here because this may run from a signal, when the selector may be gone or its
    // picture not ready.
    if (!garde || !garde->imagePrete()) return;
    // Made a child of the selector: a selector gone cancels the pick.
    horloge.minuterie(DELAI_ZONE_AUTOTEST, garde, [garde] {
      if (garde->ferme()) return;
      journal(QStringLiteral("autotest: zone auto-sélectionnée"));
      garde->choisir(ZONE_AUTOTEST);
    });
  };
  if (selecteur->imagePrete())
    choisirPlusTard();
  else
    connect(selecteur, &EcranSelecteurZone::imageDecodee, this, choisirPlusTard, Qt::SingleShotConnection);
}

void PiloteAutotest::_surEditeur(EcranEditeur* editeur) {
  QPointer<EcranEditeur> garde(editeur);
  auto apresChargement = [this, garde] {
    if (garde && garde->charge() && enAutotest_) _deroulerEditeur(garde);
  };
  // An editor that has already finished loading may not signal again, so it is handled at once.
  // One that failed also comes this way, and the charge() check then stops the run's editing step.
  if (editeur->charge() || editeur->erreur())
    apresChargement();
  else
    connect(editeur, &EcranEditeur::chargementTermine, this, apresChargement, Qt::SingleShotConnection);
}

Tache<void> PiloteAutotest::_deroulerEditeur(QPointer<EcranEditeur> editeur) {
  QPointer<PiloteAutotest> garde(this);
  ApiQuillax& api = contexte_.api;
  // Copied before the first wait, so the capture can still be deleted if the editor is destroyed
  // in the meantime.
  const std::int64_t id = editeur->capture().id;
  Tache<void> pause = contexte_.horloge.pause(DELAI_EDITEUR_AUTOTEST);
  co_await pause;
  if (!garde || !editeur) co_return;
  journal(QStringLiteral("autotest: ajout d'annotations dans l'éditeur"));
  editeur->modele().ajouter(objetsAutotest());
  Tache<bool> enregistrement = editeur->_enregistrer();
  const bool enregistre = co_await enregistrement;
  journal(QStringLiteral("autotest: enregistrement ") +
          (enregistre ? QStringLiteral("réussi") : QStringLiteral("échoué")));
  if (!garde) co_return;
  // Ends the run once the save has returned, whatever its result; the test capture is deleted even
  // after a failed save.
  _definirEnAutotest(false);
  try {
    Tache<void> suppression = api.supprimer(id);
    co_await suppression;
    journal(QStringLiteral("autotest: capture de test supprimée"));
  } catch (...) {
    // The run ends either way.
  }
  // The editor may have been closed while the deletion was under way, which leaves nothing to
  // close.
  if (!editeur) co_return;
  if (Navigateur* navigateur = Navigateur::de(editeur)) navigateur->fermer(editeur, true);
}

}  // namespace quillax
