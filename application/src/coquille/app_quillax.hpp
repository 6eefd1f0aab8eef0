#pragma once

#include <QSessionManager>
#include <QWidget>
#include <functional>
#include <memory>

#include "bureau/repartiteur.hpp"
#include "coquille/composition.hpp"
#include "ecrans/demarrage/demarrage.hpp"
#include "plateforme/controle_fenetre.hpp"
#include "plateforme/raccourcis_globaux.hpp"

namespace quillax {

class IconeTray;
class Navigateur;

inline constexpr int LARGEUR_FENETRE = 1200;
inline constexpr int HAUTEUR_FENETRE = 780;
inline constexpr int LARGEUR_MIN_FENETRE = 940;
inline constexpr int HAUTEUR_MIN_FENETRE = 620;

// The desktop around the window: whether a tray can show, the global shortcuts' binding, and
// whether the start asks for the screen-recording permission.
struct OptionsBureau {
  // Asked again at each close: a tray host may come or go.
  std::function<bool()> trayDisponible;
  std::function<std::unique_ptr<RaccourcisGlobaux>()> raccourcis;
  Autorisation autorisation = Autorisation::demander;
};
OptionsBureau optionsBureauSysteme();

// The root view and main window: the page stack over the startup screen, in the theme the
// mode asks for, and the window the capture workflows move. It wires the tray and the
// global shortcuts to the actions. While closing is prevented, closing the window only hides
// it, as long as a tray icon can bring it back; without a tray, closing quits.
class AppQuillax : public QWidget {
  Q_OBJECT

 public:
  AppQuillax(Contexte contexte, OptionsBureau options, QWidget* parent = nullptr);
  ~AppQuillax() override;

  Navigateur* navigateur() const { return navigateur_; }
  EcranDemarrage* ecranDemarrage() const { return ecranDemarrage_; }
  bool fermetureEmpechee() const { return fermetureEmpechee_; }
  // Lets the next close really close the window (the quit action).
  void autoriserFermeture() { fermetureEmpechee_ = false; }

  // The tray icon, or none where the desktop has no tray.
  IconeTray* tray() const { return tray_; }
  RaccourcisGlobaux& raccourcis() const { return *raccourcis_; }
  Repartiteur& repartiteur() { return repartiteur_; }
  // The screen that the tray's "Réglages…" pushes on the page stack.
  void definirFabriqueReglages(std::function<QWidget*()> fabrique) { fabriqueReglages_ = std::move(fabrique); }

  // Runs an action handed over at launch once the engine has started.
  Tache<void> executerApresDemarrage(ActionBureau action);

  // The quit action: unsaved annotations asked about first (the user may stay), then closing
  // allowed, shortcuts unregistered, tray icon removed, engine stopped; then `fin` asks the
  // owner to destroy the window and end the application.
  Tache<void> quitter();

 signals:
  void fin();

 protected:
  void closeEvent(QCloseEvent* evenement) override;

 private:
  void _initialiserBureau();
  void _installerTray();
  void _installerRaccourcis();
  // The quit action's steps before the window goes.
  void _arreterBureau();
  void _appliquerTheme();
  // The desktop session is ending: unsaved annotations are asked about, or saved when the
  // session manager allows no question; a "no" asks the desktop to cancel the logout.
  void _finDeSession(QSessionManager& session);

  Contexte contexte_;
  OptionsBureau options_;
  FenetreQt controle_{*this};
  EcranDemarrage* ecranDemarrage_;
  Navigateur* navigateur_;
  IconeTray* tray_ = nullptr;
  std::unique_ptr<RaccourcisGlobaux> raccourcis_;
  std::function<QWidget*()> fabriqueReglages_;
  Repartiteur repartiteur_;
  bool fermetureEmpechee_ = false;
  bool questionDeFin_ = false;
};

// How long the quit action waits for the engine to end before it kills it.
inline constexpr int ATTENTE_ARRET_MOTEUR_MS = 3000;

// The window's options, before it is first shown: 1200 by 780 centred on the display under
// the pointer (else the main one), at least 940 by 620, titled "Quillax".
void preparerFenetre(QWidget& fenetre);

// Shows the window again in front, focused, wherever it was hidden or minimised.
void montrer(QWidget& fenetre);

}  // namespace quillax
