#pragma once

#include <QWidget>
#include <vector>

#include "composants/menu_deroulant.hpp"
#include "moteur/modeles.hpp"
#include "plateforme/defilement_possible.hpp"

class QPushButton;

namespace quillax {

class ChampRecherche;
class ServiceCapture;

// The gallery's capture bar, wrapping onto more lines in a narrow window: the three
// captures, the display and delay the capture service uses, the import button and the search
// field.
// The scrolling capture's button as this desktop allows it: disabled, its tooltip saying why,
// where the kind is not offered.
void presenterDefilement(QPushButton* bouton, const DefilementPossible& possible);

class BarreCapture : public QWidget {
  Q_OBJECT

 public:
  explicit BarreCapture(ServiceCapture& capture, QWidget* parent = nullptr);

  // The display menu is offered only with two real displays or more besides the whole
  // desktop.
  void definirEcrans(const std::vector<Ecran>& ecrans);

  ChampRecherche* champRecherche() const { return recherche_; }
  MenuDeroulant<int>* menuEcrans() const { return ecrans_; }
  MenuDeroulant<int>* menuRetard() const { return retard_; }

 signals:
  void importerDemande();
  // Every change of the search field's text.
  void recherche(const QString& texte);

 private:
  ServiceCapture& capture_;
  MenuDeroulant<int>* ecrans_;
  MenuDeroulant<int>* retard_;
  ChampRecherche* recherche_;
  std::vector<Ecran> listeEcrans_;
};

// The display menu's label of a real display: "DP-1 · 2560x1440 · principal".
QString libelleEcran(const Ecran& ecran);

}  // namespace quillax
