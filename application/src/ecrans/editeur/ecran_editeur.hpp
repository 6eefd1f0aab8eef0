#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

#include "ecrans/editeur/actions_editeur.hpp"
#include "ecrans/editeur/modele_editeur.hpp"
#include "moteur/api.hpp"
#include "moteur/erreurs.hpp"
#include "moteur/modeles.hpp"
#include "navigation/navigateur.hpp"
#include "noyau/tache.hpp"

class QAction;
class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillax {

class BarreOptions;
class BarreOutils;
class BarreTitre;
class BoutonIcone;
class CanvasEditeur;
class VueHaute;
class IndicateurProgression;

// The editor of one capture: its raw image with the objects drawn over it, the tool and
// option bars, the keys, and saving. It closes with yes when the user leaves it.
class EcranEditeur : public QWidget, public GardeFin {
  Q_OBJECT

 public:
  EcranEditeur(Capture capture, ApiQuillax& api, QWidget* parent = nullptr);
  ~EcranEditeur() override;

  const Capture& capture() const { return _capture; }
  ModeleEditeur& modele() { return modele_; }
  ActionsEditeur& actions() { return actions_; }
  CanvasEditeur* canvas() const { return canvas_; }
  BarreOutils* barreOutils() const { return barreOutils_; }
  BarreOptions* barreOptions() const { return barreOptions_; }
  const std::optional<QString>& erreur() const { return _erreur; }
  bool charge() const { return !_image.isNull(); }
  const QImage& image() const { return _image; }
  QPushButton* boutonEnregistrer() const { return enregistrer_; }
  QPushButton* boutonCopier() const { return copier_; }
  QPushButton* boutonExporter() const { return exporter_; }
  BoutonIcone* boutonAutresActions() const { return autres_; }
  QLabel* iconeEpingle() const { return epingle_; }
  bool occupe() const { return _occupe; }
  // The engine's newer record of this capture: the title bar and the menu follow it.
  void definirCapture(Capture capture);
  // Shows `message` on the page stack holding the screen.
  void _informer(const QString& message);

  // Flattens and sends the objects; yes when saved.
  Tache<bool> _enregistrer(bool silencieux = false);
  // Yes when nothing is left to save, saving silently first when needed.
  Tache<bool> _garantirEnregistree();
  // The back button: asks what to do with unsaved changes, then closes.
  Tache<void> _quitter();

  bool travailNonEnregistre() const override { return modele_.modifie(); }
  Tache<bool> accepterFin(bool demander) override;

  // Runs `action` unless another one runs; its failure is shown, and gives nothing.
  template <class T>
  Tache<std::optional<T>> _proteger(std::function<Tache<T>()> action);

 signals:
  // The image is shown, or the load failure is.
  void chargementTermine();

 private:
  Tache<void> _charger();
  // The screen's height in device pixels, 0 when the screen is unknown.
  int _hauteurEcran() const;
  Tache<Capture> _envoyer(Json objets);
  void _definirOccupe(bool occupe);
  void _suivreModele();
  void _suivreCapture();
  QWidget* _pageEdition();
  void _creerActions();

  Capture _capture;
  ApiQuillax& api_;
  ActionsEditeur actions_;
  ModeleEditeur modele_;
  QImage _image;
  QImage _imagePixelisee;
  std::optional<QString> _erreur;
  bool _occupe = false;

  BarreTitre* barre_;
  class ChipTechnique* dimensions_;
  QLabel* epingle_;
  IndicateurProgression* progression_;
  BoutonIcone* annuler_;
  BoutonIcone* retablir_;
  QPushButton* enregistrer_;
  QPushButton* copier_;
  QPushButton* exporter_;
  BoutonIcone* autres_;
  QAction* epingler_;
  QStackedWidget* pages_;
  QLabel* texteErreur_;
  CanvasEditeur* canvas_;
  VueHaute* vueHaute_ = nullptr;
  BarreOutils* barreOutils_;
  BarreOptions* barreOptions_;
};

template <class T>
Tache<std::optional<T>> EcranEditeur::_proteger(std::function<Tache<T>()> action) {
  if (_occupe) co_return std::nullopt;
  QPointer<EcranEditeur> garde(this);
  _definirOccupe(true);
  std::optional<T> resultat;
  std::optional<QString> message;
  try {
    Tache<T> travail = action();
    resultat = co_await travail;
  } catch (const ApiException& e) {
    message = e.erreur;
  } catch (...) {
    message = QStringLiteral("Erreur: ") + texteErreur(std::current_exception());
  }
  if (garde) {
    if (message) _informer(*message);
    _definirOccupe(false);
  }
  co_return resultat;
}

}  // namespace quillax
