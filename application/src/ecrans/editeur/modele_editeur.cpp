/*
 * Turns gestures, bar choices and undo requests into changes of one owned list of annotations. A
 * drag runs debutGlisser, majGlisser, then finGlisser: a new shape grows in enCours_ and joins
 * annotations_ only at the end. An undo step is the whole list serialised by pousserHistoire,
 * which therefore has to run before the change it covers. selection_ is a bare pointer into that
 * list, so code that replaces the list or erases the selected object resets it too.
 */
#include "ecrans/editeur/modele_editeur.hpp"

#include <algorithm>
#include <cmath>

namespace quillax {

using namespace annotations;

namespace {

QRectF _entre(QPointF a, QPointF b) { return _normaliser(QRectF(a, b)); }

}  // namespace

void ModeleEditeur::charger(ListeAnnotations objets, QSize tailleImage) {
  tailleImage_ = tailleImage;
  annotations_ = std::move(objets);
  enCours_.reset();
  selection_ = nullptr;
  ++revision_;
  const double largeur = tailleImage.width();
  // A 1920 pixel wide image gives 4.8, rounded to 5, and below it 42.67, rounded to 43; the clamps
  // keep very small and very large images within usable values.
  epaisseur_ = std::round(std::clamp(largeur / 400, 3.0, 10.0));
  taille_ = std::round(std::clamp(largeur / 45, 20.0, 64.0));
  _annoncer();
}

bool ModeleEditeur::contient(const Annotation* objet) const {
  // Compares addresses only, so a pointer to an object already destroyed is answered with false
  // and never dereferenced.
  return objet && std::any_of(annotations_.begin(), annotations_.end(),
                              [&](const auto& a) { return a.get() == objet; });
}

void ModeleEditeur::choisirOutil(Outil outil) {
  outil_ = outil;
  if (outil != Outil::recadrage) recadrage_.reset();
  if (outil != Outil::selection) selection_ = nullptr;
  _annoncer();
}

void ModeleEditeur::choisirCouleur(QRgb couleur) {
  couleur_ = couleur;
  if (selection_) {
    // The snapshot has to hold the old colour, so it is taken before the assignment.
    pousserHistoire();
    selection_->couleur = couleur;
  }
  _annoncer();
}

void ModeleEditeur::choisirEpaisseur(double epaisseur) {
  epaisseur_ = epaisseur;
  if (selection_) {
    selection_->epaisseur = epaisseur;
    _modifier();
  }
  _annoncer();
}

void ModeleEditeur::choisirTaille(double taille) {
  taille_ = taille;
  _annoncer();
}

void ModeleEditeur::annulerRecadrage() {
  recadrage_.reset();
  _annoncer();
}

void ModeleEditeur::abandonner() {
  selection_ = nullptr;
  recadrage_.reset();
  _annoncer();
}

std::unique_ptr<Annotation> ModeleEditeur::_creer(Outil outil, QPointF p, const QString& texte) const {
  return Annotation::creer(outil, {.point = p,
                                   .couleur = couleur_,
                                   .epaisseur = epaisseur_,
                                   .taille = taille_,
                                   .texte = texte,
                                   .objets = &annotations_});
}

void ModeleEditeur::debutGlisser(QPointF p, double tolerance) {
  if (!charge()) return;
  depart_ = p;
  if (outil_ == Outil::selection) {
    selection_ = chercher(p, tolerance);
    // Taken on the press, before majGlisser moves anything, so that the whole drag is one undo
    // step.
    if (selection_) pousserHistoire();
  } else if (outil_ == Outil::recadrage) {
    recadrage_ = QRectF(p, QSizeF(0, 0));
  } else if (Annotation::pose(outil_) == Pose::glisser) {
    // Before the object exists, so that undo removes it.
    pousserHistoire();
    enCours_ = _creer(outil_, p);
  }
  _annoncer();
}

void ModeleEditeur::majGlisser(QPointF q, QPointF deplacement) {
  if (!charge()) return;
  if (outil_ == Outil::selection) {
    if (!selection_) return;
    selection_->deplacer(deplacement);
    // The changed flag was already set by pousserHistoire on the press; only the revision has to
    // follow each move.
    ++revision_;
  } else if (outil_ == Outil::recadrage) {
    if (!recadrage_) return;
    recadrage_ = _entre(depart_, q);
  } else if (enCours_) {
    enCours_->etirer(depart_, q);
  } else {
    return;
  }
  _annoncer();
}

void ModeleEditeur::finGlisser() {
  if (enCours_) {
    if (enCours_->tropPetit(cotePlusPetitObjet)) {
      enCours_.reset();
      // Takes back the snapshot debutGlisser pushed for this shape, and the flag it set: a mere
      // press leaves no undo step and does not mark the capture as changed.
      if (!historique_.isEmpty()) historique_.removeLast();
      modifie_ = modifieAvant_;
    } else {
      annotations_.push_back(std::move(enCours_));
      // The revision raised on the press dates from before the object was in the list, so a save
      // started during the drag must not count as having saved it.
      ++revision_;
    }
  }
  // One short side is enough to drop the crop: 200 by 3 pixels goes, 200 by 4 stays.
  if (outil_ == Outil::recadrage && recadrage_ &&
      (std::abs(recadrage_->width()) < cotePlusPetitRecadrage ||
       std::abs(recadrage_->height()) < cotePlusPetitRecadrage)) {
    recadrage_.reset();
  }
  _annoncer();
}

void ModeleEditeur::toucher(QPointF p, double tolerance) {
  if (!charge()) return;
  if (outil_ == Outil::selection) {
    selection_ = chercher(p, tolerance);
  } else if (Annotation::pose(outil_) == Pose::toucher) {
    pousserHistoire();
    // _creer sees the list as it is before the new object is added to it.
    annotations_.push_back(_creer(outil_, p));
  } else {
    return;
  }
  _annoncer();
}

void ModeleEditeur::ajouterTexte(QPointF p, const QString& texte) {
  const QString propre = texte.trimmed();
  if (!charge() || propre.isEmpty()) return;
  pousserHistoire();
  annotations_.push_back(_creer(Outil::texte, p, propre));
  _annoncer();
}

void ModeleEditeur::modifierTexte(Annotation* objet, const QString& texte) {
  if (!contient(objet) || !objet->texteModifiable()) return;
  pousserHistoire();
  *objet->texteModifiable() = texte.trimmed();
  _annoncer();
}

void ModeleEditeur::ajouter(ListeAnnotations objets) {
  pousserHistoire();
  for (auto& objet : objets) annotations_.push_back(std::move(objet));
  _annoncer();
}

Annotation* ModeleEditeur::chercher(QPointF p, double tolerance) const {
  // Backwards through the drawing order, so that of two overlapping objects the one drawn last, on
  // top, is found.
  for (auto objet = annotations_.rbegin(); objet != annotations_.rend(); ++objet)
    if ((*objet)->touche(p, tolerance)) return objet->get();
  return nullptr;
}

void ModeleEditeur::supprimerSelection() {
  if (!selection_) return;
  pousserHistoire();
  std::erase_if(annotations_, [&](const auto& a) { return a.get() == selection_; });
  // The erase destroyed the object, so the pointer must not outlive it.
  selection_ = nullptr;
  _annoncer();
}

QString ModeleEditeur::serialiser() const {
  return QString::fromStdString(ecrireListe(annotations_).dump());
}

void ModeleEditeur::pousserHistoire() {
  // Holds the state before the coming change; the 101st entry pushes out the oldest.
  historique_.append(serialiser());
  while (historique_.size() > historiqueMax) historique_.removeFirst();
  refaire_.clear();
  // Must be read before _modifier sets the flag, or finGlisser would have nothing to go back to.
  modifieAvant_ = modifie_;
  _modifier();
}

void ModeleEditeur::annuler() {
  if (historique_.isEmpty()) return;
  // The current state goes to the redo stack before restaurer replaces it; retablir does the same
  // the other way round.
  refaire_.append(serialiser());
  restaurer(historique_.takeLast());
  // The revision rises here and again in restaurer; only equality is ever tested, so the size of
  // the step does not matter.
  _modifier();
  _annoncer();
}

void ModeleEditeur::retablir() {
  if (refaire_.isEmpty()) return;
  historique_.append(serialiser());
  restaurer(refaire_.takeLast());
  _modifier();
  _annoncer();
}

void ModeleEditeur::restaurer(const QString& json) {
  annotations_ = lireListe(Json::parse(json.toStdString()));
  // The objects it could point to went with the old list.
  selection_ = nullptr;
  enCours_.reset();
  ++revision_;
  _annoncer();
}

void ModeleEditeur::marquerEnregistre(quint64 revisionEnregistree) {
  // A save started at revision 7 with an edit made meanwhile finds 8 here, and the flag stays set.
  if (revisionEnregistree == revision_) modifie_ = false;
  _annoncer();
}

void ModeleEditeur::_modifier() {
  modifie_ = true;
  ++revision_;
}

}  // namespace quillax
