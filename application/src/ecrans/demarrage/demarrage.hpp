#pragma once

#include <QPointer>
#include <QStackedLayout>
#include <QWidget>

#include "ecrans/contexte.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class VueLancement;

enum class _EtatDemarrage { enCours, pret, autorisation, erreur };

// Whether the start asks the system for the screen-recording permission; without the
// question the permission counts as given.
enum class Autorisation { demander, supposer };

// The window's first and lasting screen: brings the engine up, applies the saved theme,
// checks the screen-recording permission, then gives its whole area to the gallery or to
// the permission screen; explains a failed start and offers to try again.
class EcranDemarrage : public QWidget {
  Q_OBJECT

 public:
  explicit EcranDemarrage(Contexte contexte, Autorisation autorisation = Autorisation::demander,
                          QWidget* parent = nullptr);

  _EtatDemarrage etat() const { return _etat; }
  // The screen filling the area in the ready or permission state, if any.
  QWidget* ecranAffiche() const;

 signals:
  void etatChange(_EtatDemarrage etat);

 private:
  Tache<void> _demarrer();
  void _moteurRevenu();
  void definirEtat(_EtatDemarrage etat);

  Contexte contexte_;
  Autorisation autorisation_;
  _EtatDemarrage _etat = _EtatDemarrage::enCours;
  QStackedLayout* pile_;
  VueLancement* vue_;
  QPointer<QWidget> ecran_;
  _EtatDemarrage etatEcran_ = _EtatDemarrage::enCours;
};

}  // namespace quillax
