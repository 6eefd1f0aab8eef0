#pragma once

#include <QAbstractButton>
#include <QScrollArea>

#include "annotations/outil.hpp"
#include "composants/icones.hpp"
#include "ecrans/editeur/modele_editeur.hpp"

namespace quillax {

// One tool's 34 × 34 button: the icon at 18, and for the current tool a tinted box framed in
// the primary colour.
class BoutonOutil : public QAbstractButton {
 public:
  BoutonOutil(annotations::Outil outil, FabriqueIcone icone, QWidget* parent = nullptr);

  annotations::Outil outil() const { return outil_; }
  QSize sizeHint() const override { return {34, 34}; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  annotations::Outil outil_;
  FabriqueIcone icone_;
};

// The column of tools at the editor's left, in three groups: drawing and marking, the two
// masks, the crop. It scrolls when the window is too low.
class BarreOutils : public QScrollArea {
 public:
  explicit BarreOutils(ModeleEditeur& modele, QWidget* parent = nullptr);

  BoutonOutil* bouton(annotations::Outil outil) const;

 private:
  ModeleEditeur& modele_;
  std::vector<BoutonOutil*> boutons_;
};

}  // namespace quillax
