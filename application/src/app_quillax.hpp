#pragma once

#include <QWidget>

#include "contexte.hpp"
#include "plateforme/controle_fenetre.hpp"

namespace quillax {

class EcranDemarrage;
class Navigateur;

inline constexpr int LARGEUR_FENETRE = 1200;
inline constexpr int HAUTEUR_FENETRE = 780;
inline constexpr int LARGEUR_MIN_FENETRE = 940;
inline constexpr int HAUTEUR_MIN_FENETRE = 620;

// The root view and main window: the page stack over the startup screen, in the theme the
// mode asks for, and the window the capture workflows move. While closing is prevented,
// closing the window only hides it.
class AppQuillax : public QWidget {
  Q_OBJECT

 public:
  explicit AppQuillax(Contexte contexte = contexteApplication(), QWidget* parent = nullptr);
  ~AppQuillax() override;

  Navigateur* navigateur() const { return navigateur_; }
  EcranDemarrage* ecranDemarrage() const { return ecranDemarrage_; }
  bool fermetureEmpechee() const { return fermetureEmpechee_; }
  // Lets the next close really close the window (the quit action).
  void autoriserFermeture() { fermetureEmpechee_ = false; }

 protected:
  void closeEvent(QCloseEvent* evenement) override;

 private:
  void _initialiserBureau();
  void _appliquerTheme();

  FenetreQt controle_{*this};
  EcranDemarrage* ecranDemarrage_;
  Navigateur* navigateur_;
  bool fermetureEmpechee_ = false;
};

// The window's options, before it is first shown: 1200 by 780 centred on the display under
// the pointer (else the main one), at least 940 by 620, titled "Quillax".
void preparerFenetre(QWidget& fenetre);

// Shows the window again in front, focused, wherever it was hidden or minimised.
void montrer(QWidget& fenetre);

}  // namespace quillax
