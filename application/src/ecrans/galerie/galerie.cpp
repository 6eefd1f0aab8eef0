/*
 * Shows the capture library and keeps it in step with the engine. Nothing is listed until the
 * first showEvent; after that the refresh button, a finished search pause, a new capture, an
 * engine start, an import or a return from the editor or settings all lead to _rafraichir. It
 * stores either the lists or an error text, then redessiner picks the view and placerCartes
 * matches cards to captures by id. The methods that wait are coroutines: each holds a QPointer to
 * the screen and tests it after waiting, because the screen may be destroyed in the meantime.
 */
#include "ecrans/galerie/galerie.hpp"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>
#include <QVBoxLayout>

#include "capture/service_capture.hpp"
#include "composants/barre_titre.hpp"
#include "composants/bouton_icone.hpp"
#include "composants/grille_tuiles.hpp"
#include "composants/icones.hpp"
#include "composants/separateur.hpp"
#include "ecrans/editeur/ecran_editeur.hpp"
#include "ecrans/galerie/bandeau_moteur.hpp"
#include "ecrans/galerie/barre_capture.hpp"
#include "ecrans/galerie/carte_capture.hpp"
#include "ecrans/galerie/contenu_galerie.hpp"
#include "ecrans/reglages/reglages.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/taches_qt.hpp"

namespace quillax {

// Only the singular has its own sentence, so 0 would give "0 images importées."; _importerChemins
// returns before asking for that.
QString texteImportees(int nombre) {
  return nombre == 1 ? QStringLiteral("Image importée.") : QStringLiteral("%1 images importées.").arg(nombre);
}

EcranGalerie::EcranGalerie(Contexte contexte, QWidget* parent)
    : QWidget(parent),
      contexte_(contexte),
      barre_(new BarreCapture(contexte.capture)),
      bandeau_(new BandeauMoteur(contexte)),
      contenu_(new ContenuGalerie(contexte)) {
  auto* titre = new BarreTitre(QStringLiteral("Quillax"), QStringLiteral("capture d'écran souveraine"));
  auto* actualiser = new BoutonIcone(iconeActualiser, QStringLiteral("Actualiser"));
  auto* reglages = new BoutonIcone(iconeReglages, QStringLiteral("Réglages"));
  titre->ajouterAction(actualiser);
  titre->ajouterAction(reglages);
  connect(actualiser, &QToolButton::clicked, this, [this] { _rafraichir(); });
  connect(reglages, &QToolButton::clicked, this, [this] { _ouvrirReglages(); });

  connect(barre_, &BarreCapture::importerDemande, this, [this] { _importer(); });
  connect(barre_, &BarreCapture::recherche, this, &EcranGalerie::_surRecherche);
  connect(contenu_, &ContenuGalerie::reessayer, this, [this] { _relancerMoteur(); });
  connect(bandeau_, &BandeauMoteur::reessayer, this, [this] { _relancerMoteur(); });
  Backend& backend = contexte.backend;
  // Also run once right after connecting, since a restart already under way would not be signalled
  // again and the banner would miss it.
  auto suivreRelance = [this, &backend] { bandeau_->suivre(backend.relance(), backend.derniereErreur()); };
  connect(&backend, &Backend::relanceChange, this, suivreRelance);
  suivreRelance();
  connect(contenu_, &ContenuGalerie::cheminsDeposes, this, [this](const QStringList& chemins) { _importerChemins(chemins); });
  // Thumbnails are loaded lazily, when the grid reports a tile in view. The cast skips tiles that
  // are not capture cards.
  connect(contenu_->grille(), &GrilleTuiles::tuileEnVue, this, [](QWidget* tuile) {
    if (auto* carte = qobject_cast<CarteCapture*>(tuile)) carte->chargerVignette();
  });

  // The widgets above were created without a parent; adding them to this layout makes the screen
  // their owner.
  auto* pile = new QVBoxLayout(this);
  pile->setContentsMargins(0, 0, 0, 0);
  pile->setSpacing(0);
  pile->addWidget(titre);
  pile->addWidget(new Separateur);
  pile->addWidget(barre_);
  pile->addWidget(new Separateur);
  pile->addWidget(bandeau_);
  pile->addWidget(contenu_, 1);
}

// Qt sends a show event each time the screen reappears, so montre_ limits this work to the first.
// Connecting here and not in the constructor means that captures or engine starts before the first
// display trigger no listing.
void EcranGalerie::showEvent(QShowEvent* evenement) {
  QWidget::showEvent(evenement);
  if (montre_) return;
  montre_ = true;
  _rafraichir();
  connect(&captureAjoutee(), &CompteurCaptures::change, this, [this] { _rafraichir(); });
  connect(&contexte_.backend, &Backend::demarragesChange, this, [this] { _rafraichir(); });
  emit affichee();
}

std::vector<CarteCapture*> EcranGalerie::cartes() const {
  std::vector<CarteCapture*> resultat;
  for (QWidget* tuile : contenu_->grille()->tuiles())
    if (auto* carte = qobject_cast<CarteCapture*>(tuile)) resultat.push_back(carte);
  return resultat;
}

// Each call takes a number and compares it with the latest one after waiting. If calls 4 and 5
// overlap and 4 answers last, demandesListe_ is 5, so 4 returns without touching the state or
// emitting rafraichie.
Tache<void> EcranGalerie::_rafraichir() {
  QPointer<EcranGalerie> garde(this);
  // Listings run side by side and may answer out of order: only the latest one is shown.
  const quint64 demande = ++demandesListe_;
  // Both requests leave before either is awaited.
  Tache<std::vector<Capture>> liste = contexte_.api.lister(200, _requete);
  Tache<std::vector<Ecran>> ecrans = contexte_.api.ecrans();
  std::optional<QString> echec;
  std::vector<Capture> captures;
  std::vector<Ecran> listeEcrans;
  try {
    captures = co_await liste;
  } catch (...) {
    echec = texteErreur(std::current_exception());
  }
  try {
    listeEcrans = co_await ecrans;
  } catch (...) {
    // The screens are awaited even when the listing failed, but the first error keeps its place as
    // the message shown.
    if (!echec) echec = texteErreur(std::current_exception());
  }
  if (!garde || garde->demandesListe_ != demande) co_return;
  if (echec) {
    // On failure the previous captures and screens stay as they were: both lists are replaced
    // together or not at all.
    _erreur = echec;
  } else {
    _erreur.reset();
    _captures = std::move(captures);
    _ecrans = std::move(listeEcrans);
  }
  redessiner();
  emit rafraichie();
}

// The order of the tests matters. An error hides lists that may still be held from earlier, and an
// unset _captures means that no listing has succeeded yet, which differs from a library or search
// with no result.
void EcranGalerie::redessiner() {
  barre_->definirEcrans(_ecrans);
  if (_erreur) {
    contenu_->montrerErreur(*_erreur);
  } else if (!_captures) {
    contenu_->montrerChargement();
  } else if (_captures->empty()) {
    placerCartes({});
    contenu_->montrerVide(_requete);
  } else {
    placerCartes(*_captures);
    contenu_->montrerGrille();
  }
}

// With cards for captures 1, 2 and 3 and a listing of 4, 2, 1, card 4 is created, cards 2 and 1
// are reused, and 3 enters neither the new order nor the new map.
void EcranGalerie::placerCartes(const std::vector<Capture>& captures) {
  // Cards of captures still listed are kept, with their thumbnails, in the new order.
  GrilleTuiles* grille = contenu_->grille();
  std::unordered_map<std::int64_t, QPointer<CarteCapture>> gardees;
  QList<QWidget*> ordre;
  // A card's action may end after this screen has gone.
  QPointer<EcranGalerie> garde(this);
  ActionsCarte actions{[garde](const Capture& capture) {
                         if (garde) garde->_ouvrirEditeur(capture);
                       },
                       [garde] {
                         if (garde) garde->_rafraichir();
                       },
                       [garde](const QString& message) {
                         if (garde) garde->_informer(message);
                       }};
  // A thumbnail that could not be had (the engine restarting, say) is asked again at each
  // listing rather than kept broken.
  std::vector<CarteCapture*> enEchec;
  for (const Capture& capture : captures) {
    CarteCapture* carte = nullptr;
    // The pointer is tested as well as the id: a card deleted since the last pass leaves a null
    // QPointer in the map, and a new card is then built.
    if (auto trouvee = cartes_.find(capture.id); trouvee != cartes_.end() && trouvee->second) {
      carte = trouvee->second;
      carte->definirCapture(capture);
      if (carte->etatVignette() == CarteCapture::EtatVignette::echec) enEchec.push_back(carte);
    } else {
      carte = new CarteCapture(capture, contexte_.api, actions);
    }
    gardees[capture.id] = carte;
    ordre << carte;
  }
  grille->definirTuiles(ordre);
  cartes_ = std::move(gardees);
  // Done only once the grid has its new tiles, because redemanderVignette asks it whether the card
  // is in view.
  for (CarteCapture* carte : enEchec) redemanderVignette(carte);
}

void EcranGalerie::redemanderVignette(CarteCapture* carte) {
  carte->oublierVignette();
  // Already in view, it would not be told again.
  if (contenu_->grille()->enVue(carte)) carte->chargerVignette();
}

// Typing "f" then "fa" within 250 ms gives a single listing, for "fa". Until the pause ends
// _requete keeps its old value, so a refresh from elsewhere still uses the previous search.
void EcranGalerie::_surRecherche(const QString& texte) {
  // Each keystroke starts the pause again.
  delete minuteurRecherche_;
  minuteurRecherche_ = contexte_.horloge.minuterie(PAUSE_RECHERCHE, this, [this, texte] {
    _requete = texte.trimmed();
    _rafraichir();
  });
}

Tache<void> EcranGalerie::_importer() {
  QPointer<EcranGalerie> garde(this);
  // The dialog is a child of this screen and can be destroyed with it during the wait, hence a
  // guarded pointer of its own.
  QPointer<QFileDialog> dialogue = new QFileDialog(this, QStringLiteral("Importer des images"));
  dialogue->setFileMode(QFileDialog::ExistingFiles);
  // Where pictures are kept, not wherever the application happened to be started.
  const QString images = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
  // An empty or missing pictures folder fails isDir, and the dialog then opens in the home folder.
  dialogue->setDirectory(QFileInfo(images).isDir() ? images : QDir::homePath());
  dialogue->setNameFilter(QStringLiteral("Images (*.png *.jpg *.jpeg *.webp *.bmp *.gif *.tiff)"));
  const Tache<int> choix = attendreDialogue(dialogue);
  const int code = co_await choix;
  // The selection is read before the dialog is released, and the release comes before the test of
  // the answer so that a cancelled dialog is freed too.
  const QStringList chemins = dialogue ? dialogue->selectedFiles() : QStringList();
  if (dialogue) dialogue->deleteLater();
  if (!garde || code != QDialog::Accepted) co_return;
  co_await _importerChemins(chemins);
}

// The paths are taken by value because the coroutine outlives the signal that supplied them.
Tache<void> EcranGalerie::_importerChemins(QStringList chemins) {
  QPointer<EcranGalerie> garde(this);
  ApiQuillax& api = contexte_.api;
  int importees = 0;
  for (const QString& chemin : chemins) {
    // Each file has its own try, so one failure does not stop the rest: with three files and one
    // refused, the user sees the refusal, then "2 images importées.".
    try {
      co_await api.importerFichier(chemin);
      ++importees;
    } catch (const ApiException& refus) {
      if (garde) garde->_informer(refus.erreur);
    } catch (...) {
      if (garde) garde->_informer(QStringLiteral("Import impossible: ") + chemin);
    }
  }
  // With nothing imported the library has not changed, so there is neither a summary nor a new
  // listing.
  if (!garde || importees == 0) co_return;
  _informer(texteImportees(importees));
  co_await _rafraichir();
}

Tache<void> EcranGalerie::_ouvrirEditeur(Capture capture) {
  QPointer<EcranGalerie> garde(this);
  Navigateur* navigateur = Navigateur::de(this);
  if (!navigateur) co_return;
  ApiQuillax& api = contexte_.api;
  co_await navigateur->empiler(new EcranEditeur(capture, api));
  // Placed before the guard: the api outlives this screen's interest in the picture, and its stale
  // thumbnail must be dropped even if the screen has gone.
  api.oublierVignette(capture.id);
  if (!garde) co_return;
  // The card is looked up again by id, since listings made during the wait may have replaced it.
  if (auto trouvee = cartes_.find(capture.id); trouvee != cartes_.end() && trouvee->second) {
    CarteCapture* carte = trouvee->second;
    carte->oublierVignette();
    // Already in view, it would not be told again: the edited picture is asked for now.
    if (contenu_->grille()->enVue(carte)) carte->chargerVignette();
  }
  co_await _rafraichir();
}

Tache<void> EcranGalerie::_ouvrirReglages() {
  QPointer<EcranGalerie> garde(this);
  Navigateur* navigateur = Navigateur::de(this);
  if (!navigateur) co_return;
  co_await navigateur->empiler(new EcranReglages(contexte_));
  if (garde) garde->_rafraichir();
}

Tache<void> EcranGalerie::_relancerMoteur() {
  QPointer<EcranGalerie> garde(this);
  co_await contexte_.backend.demarrer();
  // The outcome of the start is not examined here; the listing that follows shows either the
  // library or the error.
  if (garde) co_await garde->_rafraichir();
}

// Outside a navigator there is nowhere to show a message, and it is dropped.
void EcranGalerie::_informer(const QString& message) {
  Navigateur* navigateur = Navigateur::de(this);
  if (!navigateur) return;
  navigateur->informer(message);
}

}  // namespace quillax
