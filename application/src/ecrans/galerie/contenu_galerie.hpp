#pragma once

#include <QStringList>
#include <QWidget>

#include "ecrans/contexte.hpp"

class QLabel;
class QStackedLayout;

namespace quillax {

class CadreDepot;
class GrilleTuiles;

// The gallery's content area, showing one of: the progress indicator, the error view, the
// empty view or the grid of cards. Files dropped anywhere on it are handed on in order.
class ContenuGalerie : public QWidget {
  Q_OBJECT

 public:
  static constexpr int LARGEUR_TUILE = 270;
  static constexpr int HAUTEUR_TUILE = 220;

  enum class Vue { chargement, erreur, vide, grille };

  explicit ContenuGalerie(Contexte contexte, QWidget* parent = nullptr);

  void montrerChargement();
  void montrerErreur(const QString& erreur);
  // With a query, the text that names it; without, the first-use hint.
  void montrerVide(const QString& requete);
  void montrerGrille();

  Vue vue() const { return vue_; }
  GrilleTuiles* grille() const { return grille_; }
  bool surbrillanceDepot() const;

 signals:
  void reessayer();
  void cheminsDeposes(const QStringList& chemins);

 protected:
  void dragEnterEvent(QDragEnterEvent* evenement) override;
  void dragMoveEvent(QDragMoveEvent* evenement) override;
  void dragLeaveEvent(QDragLeaveEvent* evenement) override;
  void dropEvent(QDropEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;

 private:
  void afficher(Vue vue, QWidget* page);

  QStackedLayout* pile_;
  QWidget* chargement_;
  QWidget* erreur_;
  QLabel* texteErreur_;
  QWidget* vide_;
  QLabel* titreVide_;
  QLabel* texteVide_;
  GrilleTuiles* grille_;
  CadreDepot* cadre_;
  Vue vue_ = Vue::chargement;
};

// The empty gallery's text for a query that matched nothing.
QString texteAucuneCorrespondance(const QString& requete);

}  // namespace quillax
