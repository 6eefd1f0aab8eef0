#pragma once

#include <QAbstractButton>
#include <QWidget>
#include <functional>
#include <vector>

#include "ecrans/editeur/modele_editeur.hpp"

class QLabel;
class QPushButton;
class QSlider;
class QToolButton;
class QStackedWidget;

namespace quillax {

class CanvasEditeur;

class ChipTechnique;

// The editor's six colours, in display order; the first is its starting colour.
inline constexpr QRgb paletteEditeur[] = {0xFFD43A2F, 0xFF2B5FD9, 0xFFD4A72C,
                                          0xFF2F9E44, 0xFF14161C, 0xFFFFFFFF};

// A 22 × 22 disc of one palette colour, ringed in the primary colour when it is the current one.
class DisqueCouleur : public QAbstractButton {
 public:
  explicit DisqueCouleur(QRgb couleur, QWidget* parent = nullptr);
  QRgb couleur() const { return couleur_; }
  QSize sizeHint() const override { return {22, 22}; }

 protected:
  void paintEvent(QPaintEvent* evenement) override;

 private:
  QRgb couleur_;
};

// The row above the canvas: the palette, the width and (for texts and markers) the size
// sliders, and at its right end the crop controls, the tool's label or the selected
// object's controls.
// A stroke width as the options bar shows it: to a tenth, "4 px", "2,5 px".
QString _texteEpaisseur(double epaisseur);

class BarreOptions : public QWidget {
  Q_OBJECT

 public:
  // `recadrer` runs the crop of the chosen rectangle.
  BarreOptions(ModeleEditeur& modele, std::function<void()> recadrer, QWidget* parent = nullptr);

  // Shows the canvas's zoom, with "100 %" and "Ajuster" in its menu.
  void relierVue(CanvasEditeur* canvas);
  QToolButton* boutonZoom() const { return zoom_; }

  QSlider* curseurEpaisseur() const { return epaisseur_; }
  // The width shown beside its slider.
  QLabel* valeurEpaisseur() const { return valeurEpaisseur_; }
  QSlider* curseurTaille() const { return taille_; }
  const std::vector<DisqueCouleur*>& disques() const { return disques_; }

 private:
  void _suivre();

  ModeleEditeur& modele_;
  std::vector<DisqueCouleur*> disques_;
  QSlider* epaisseur_;
  QToolButton* zoom_ = nullptr;
  // Where the zoom control goes in the bar's row: after the sliders.
  int indexZoom_ = 0;
  QLabel* valeurEpaisseur_;
  QWidget* blocTaille_;
  QSlider* taille_;
  QStackedWidget* bout_;
  ChipTechnique* dimensions_;
  ChipTechnique* libelleOutil_;
  QWidget* pageRecadrage_;
  QWidget* pageOutil_;
  QWidget* pageSelection_;
};

}  // namespace quillax
