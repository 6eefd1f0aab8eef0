#pragma once

#include <QPointer>
#include <QRect>
#include <QWidget>
#include <optional>
#include <vector>

namespace quillax {

// What the capture workflows do with the application window. Bounds are in logical pixels,
// as the toolkit places windows; display bounds from the engine are in device pixels (in
// logical units under Wayland) and go through `versLogique` first.
class ControleFenetre {
 public:
  virtual ~ControleFenetre() = default;

  virtual bool visible() const = 0;
  virtual void cacher() = 0;
  // Shows the window in front and gives it the keyboard focus.
  virtual void montrer() = 0;
  virtual std::optional<QRect> bornes() const = 0;
  virtual bool definirBornes(const QRect& bornes) = 0;
  // Full screen on the display with these logical bounds (the one holding the window when
  // absent).
  virtual void pleinEcran(std::optional<QRect> ecran) = 0;
  virtual void quitterPleinEcran() = 0;
  // A rectangle of the desktop in device pixels, as the engine gives displays, in logical pixels.
  virtual QRect versLogique(const QRect& natif) const = 0;
};

// One display as the toolkit describes it: logical geometry, whose top-left corner stays at
// its device-pixel place, and its device pixel ratio.
struct EcranLogique {
  QRect geometrie;
  double ratio = 1.0;
};

// `natif` (device pixels) in logical pixels, scaled by the ratio of the display holding its
// centre (the first display's when none does) around that display's corner.
QRect versLogique(const QRect& natif, const std::vector<EcranLogique>& ecrans);
// The displays the toolkit knows now.
std::vector<EcranLogique> ecransLogiques();

// The facility over a real top-level widget.
class FenetreQt : public QObject, public ControleFenetre {
 public:
  explicit FenetreQt(QWidget& fenetre);

  bool visible() const override;
  void cacher() override;
  void montrer() override;
  std::optional<QRect> bornes() const override;
  bool definirBornes(const QRect& bornes) override;
  void pleinEcran(std::optional<QRect> ecran) override;
  void quitterPleinEcran() override;
  QRect versLogique(const QRect& natif) const override;

 protected:
  bool eventFilter(QObject* objet, QEvent* evenement) override;

 private:
  QPointer<QWidget> fenetre_;
  // Where the window was when it was last hidden. An X11 window manager that takes the frame
  // off a hidden window reports the frame's corner as the window's; shown again there, the
  // window would climb by its title bar's height at every hide.
  std::optional<QRect> cachee_;
  std::optional<QRect> normale_;
  bool maximisee_ = false;
  std::optional<QSize> tailleMinimale_;
};

// The application window's facility, attached by the root view; without one attached the
// window counts as hidden and every change is skipped.
class CleFenetre : public ControleFenetre {
 public:
  void attacher(ControleFenetre* fenetre) { fenetre_ = fenetre; }
  // Lets go of `fenetre` if it is the one attached (it is going away).
  void detacher(const ControleFenetre* fenetre) {
    if (fenetre_ == fenetre) fenetre_ = nullptr;
  }

  bool visible() const override { return fenetre_ && fenetre_->visible(); }
  void cacher() override;
  void montrer() override;
  std::optional<QRect> bornes() const override;
  bool definirBornes(const QRect& bornes) override;
  void pleinEcran(std::optional<QRect> ecran) override;
  void quitterPleinEcran() override;
  QRect versLogique(const QRect& natif) const override;

 private:
  ControleFenetre* fenetre_ = nullptr;
};

CleFenetre& fenetreApplication();

}  // namespace quillax
