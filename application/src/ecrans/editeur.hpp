#pragma once

#include <QImage>
#include <QWidget>
#include <functional>
#include <optional>

#include "api.hpp"
#include "ecrans/editeur/modele_editeur.hpp"
#include "modeles.hpp"
#include "tache.hpp"

class QLabel;
class QPushButton;
class QStackedWidget;

namespace quillax {

class BarreOptions;
class BarreOutils;
class BarreTitre;
class BoutonIcone;
class CanvasEditeur;
class IndicateurProgression;

// The editor of one capture: its raw image with the objects drawn over it, the tool and
// option bars, the keys, and saving. It closes with yes when the user leaves it.
class EcranEditeur : public QWidget {
  Q_OBJECT

 public:
  EcranEditeur(Capture capture, ApiQuillax& api, QWidget* parent = nullptr);

  const Capture& capture() const { return _capture; }
  ModeleEditeur& modele() { return modele_; }
  CanvasEditeur* canvas() const { return canvas_; }
  BarreOutils* barreOutils() const { return barreOutils_; }
  BarreOptions* barreOptions() const { return barreOptions_; }
  const std::optional<QString>& erreur() const { return _erreur; }
  bool charge() const { return !_image.isNull(); }
  const QImage& image() const { return _image; }
  QPushButton* boutonEnregistrer() const { return enregistrer_; }
  bool occupe() const { return _occupe; }

  // Flattens and sends the objects; yes when saved.
  Tache<bool> _enregistrer(bool silencieux = false);
  // Yes when nothing is left to save, saving silently first when needed.
  Tache<bool> _garantirEnregistree();
  // The back button: asks what to do with unsaved changes, then closes.
  Tache<void> _quitter();

 signals:
  // The image is shown, or the load failure is.
  void chargementTermine();

 private:
  Tache<void> _charger();
  // The application's self-test: four objects drawn, saved, the capture deleted, the editor
  // closed.
  Tache<void> _deroulerAutotest();
  template <class T>
  Tache<std::optional<T>> _proteger(std::function<Tache<T>()> action);
  Tache<Capture> _envoyer(Json objets);
  void _informer(const QString& message);
  void _definirOccupe(bool occupe);
  void _suivreModele();
  void _suivreCapture();
  QWidget* _pageEdition();

  Capture _capture;
  ApiQuillax& api_;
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
  QStackedWidget* pages_;
  QLabel* texteErreur_;
  CanvasEditeur* canvas_;
  BarreOutils* barreOutils_;
  BarreOptions* barreOptions_;
};

}  // namespace quillax
