#pragma once

#include <QWidget>

class QHBoxLayout;
class QLabel;

namespace quillax {

class BoutonIcone;

// The flat top bar: on the surface colour, its title left-aligned in the serif face at 20,
// semi-bold, with an optional muted subtitle after it, an optional back button before it
// and the screen's actions at its right end.
class BarreTitre : public QWidget {
  Q_OBJECT

 public:
  explicit BarreTitre(const QString& titre, const QString& sousTitre = {}, QWidget* parent = nullptr);

  // Shows the back button ("Retour") before the title; pressing it emits `retour`.
  void montrerRetour();
  // Puts `element` right after the title (and the elements added there before it).
  void ajouterApresTitre(QWidget* element, int espace);
  void definirTitre(const QString& titre);
  // Puts `action` at the right end, after the actions added before it.
  void ajouterAction(QWidget* action);

 signals:
  void retour();

 private:
  BoutonIcone* retour_;
  QLabel* titre_;
  QHBoxLayout* apresTitre_;
  QHBoxLayout* actions_;
};

}  // namespace quillax
