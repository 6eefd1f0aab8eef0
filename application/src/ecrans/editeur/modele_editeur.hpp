#pragma once

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>
#include <QString>
#include <QStringList>
#include <optional>

#include "annotations/annotation.hpp"
#include "annotations/outil.hpp"

namespace quillax {

// What the editor edits, without any widget: the objects in drawing order, the one being
// drawn, the selection, the crop being chosen, the tool and the values given to new objects,
// the undo and redo stacks of JSON snapshots and the changed flag. Gestures arrive here in
// image pixels, already mapped and clamped by the canvas. Every change is announced by
// `change`.
class ModeleEditeur : public QObject {
  Q_OBJECT

 public:
  static constexpr int historiqueMax = 100;
  static constexpr QRgb couleurDepart = 0xFFD43A2F;
  // Smaller objects are a press without a real drag.
  static constexpr double cotePlusPetitObjet = 3;
  static constexpr double cotePlusPetitRecadrage = 4;

  // A freshly loaded capture: its stored objects and the raw image's size, from which the
  // width and text size of new objects follow.
  void charger(annotations::ListeAnnotations objets, QSize tailleImage);
  bool charge() const { return !tailleImage_.isEmpty(); }
  QSize tailleImage() const { return tailleImage_; }

  const annotations::ListeAnnotations& annotations() const { return annotations_; }
  const annotations::Annotation* enCours() const { return enCours_.get(); }
  annotations::Annotation* selection() const { return selection_; }
  const std::optional<QRectF>& recadrage() const { return recadrage_; }
  annotations::Outil outil() const { return outil_; }
  QRgb couleur() const { return couleur_; }
  double epaisseur() const { return epaisseur_; }
  double taille() const { return taille_; }
  bool modifie() const { return modifie_; }
  bool peutAnnuler() const { return !historique_.isEmpty(); }
  bool peutRetablir() const { return !refaire_.isEmpty(); }
  int entreesHistorique() const { return historique_.size(); }
  int entreesRefaire() const { return refaire_.size(); }
  // Grows with every change of the objects, so a save knows whether it saved the last state.
  quint64 revision() const { return revision_; }
  bool contient(const annotations::Annotation* objet) const;

  // Controls of the bars.
  void choisirOutil(annotations::Outil outil);
  // Also recolours the selected object, as one undo step.
  void choisirCouleur(QRgb couleur);
  // Also widens the selected object at once: marked as changed, but no undo step.
  void choisirEpaisseur(double epaisseur);
  void choisirTaille(double taille);
  void annulerRecadrage();
  // Escape: no selection and no crop.
  void abandonner();

  // Gestures. `tolerance` is the hit allowance in image pixels; `deplacement` the pointer's
  // movement since the previous update, in image pixels.
  void debutGlisser(QPointF p, double tolerance);
  void majGlisser(QPointF q, QPointF deplacement);
  void finGlisser();
  // A tap with the selection tool, or with a tool whose object a tap puts down (the text tool
  // asks for its text first).
  void toucher(QPointF p, double tolerance);
  // A new text at `p`; nothing for blank text.
  void ajouterTexte(QPointF p, const QString& texte);
  // A text edited from a double tap; an empty result stays as an empty object. Nothing for
  // an object that holds no text.
  void modifierTexte(annotations::Annotation* objet, const QString& texte);

  // Appends `objets` as one undo step.
  void ajouter(annotations::ListeAnnotations objets);

  annotations::Annotation* chercher(QPointF p, double tolerance) const;
  void supprimerSelection();

  QString serialiser() const;
  void pousserHistoire();
  void annuler();
  void retablir();
  // Empties the list and reads the objects of `json` into it: new objects, no selection.
  void restaurer(const QString& json);

  // A save of the state at `revisionEnregistree` succeeded: the flag clears only if nothing
  // changed since, so that edits made while it ran stay marked.
  void marquerEnregistre(quint64 revisionEnregistree);

 signals:
  void change();

 private:
  void _modifier();
  void _annoncer() { emit change(); }
  // A new object of the kind `outil` draws, at `p` with the current values.
  std::unique_ptr<annotations::Annotation> _creer(annotations::Outil outil, QPointF p,
                                                  const QString& texte = {}) const;

  QSize tailleImage_;
  annotations::ListeAnnotations annotations_;
  std::unique_ptr<annotations::Annotation> enCours_;
  annotations::Annotation* selection_ = nullptr;
  std::optional<QRectF> recadrage_;
  annotations::Outil outil_ = annotations::Outil::fleche;
  QRgb couleur_ = couleurDepart;
  double epaisseur_ = 4;
  double taille_ = 28;
  QStringList historique_;
  QStringList refaire_;
  bool modifie_ = false;
  bool modifieAvant_ = false;
  quint64 revision_ = 0;
  // Where the current drag started, for shapes, masks and the crop.
  QPointF depart_;
};

}  // namespace quillax
