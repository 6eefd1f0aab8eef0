#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "capture/options_zone.hpp"
#include "ecrans/selecteur_zone/accroche_fenetres.hpp"
#include "ecrans/selecteur_zone/ajustement_zone.hpp"
#include "ecrans/selecteur_zone/peintre_selecteur.hpp"
#include "moteur/pixels_partages.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class SurfaceZone;

inline const QString TEXTE_IMAGE_ILLISIBLE = QStringLiteral("Image de la capture illisible.");

// The full-screen surface on which the user draws the area of an area capture, over the still
// picture of the display. It closes on the page stack with the rectangle (QRectF from its
// left, top to its right, bottom edge, in picture pixels) or with nothing on Escape. With
// `options.ajuster` the selection stays after its drag, to be adjusted by its handles, by a drag
// inside and by the arrow keys, until Enter or a double click inside confirms it. A magnifier
// follows the pointer; C copies its colour.
class EcranSelecteurZone : public QWidget {
  Q_OBJECT

 public:
  explicit EcranSelecteurZone(ImageSelecteur image, OptionsZone options = {}, QWidget* parent = nullptr);
  ~EcranSelecteurZone() override;

  // Whether the picture is decoded and shown.
  bool imagePrete() const { return !image_.isNull(); }
  // Whether the screen has closed, or is closing, with its answer.
  bool ferme() const { return ferme_; }
  // Closes with `zone`, in picture pixels, as a drag ending on a large enough zone does.
  void choisir(const QRectF& zone);
  // What the next frame shows.
  PeintreSelecteur peintre() const;
  // Whether the last frame could be blitted from the picture's copies made for its device.
  bool copiesPretes() const;
  // The selection being adjusted, in picture pixels.
  std::optional<QRectF> zoneAjustee() const { return ajustee_; }
  // The windows over the picture (picture pixels, topmost first), for a click to select one
  // while the selection is adjustable.
  void definirFenetres(const std::vector<QRect>& fenetres);

 signals:
  // The picture is decoded (or could not be: then the screen is closing).
  void imageDecodee();
  // The first frame showing the picture is painted.
  void imagePeinte();

 protected:
  // Paints `region` of the frame: called by the surface kept between captures where there is
  // one, else by this widget's paint event.
  virtual void peindre(QPainter& canvas, const QRegion& region);
  // Asks for `region` of the frame to be painted again, wherever frames go.
  void repeindre(const QRegion& region);
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;

 private:
  Tache<void> _decoder(ImageSelecteur source);
  void _activerSiFocalisee();
  QRect _boiteIndicateur() const;
  // Makes the copies for `placement` off the interface thread, then repaints.
  Tache<void> _preparerCopies(PlacementAppareil placement);
  // Ends a drag: closes with the zone when it is large enough, else removes the selection.
  void _valider(QSizeF taille);
  void _fermer(std::optional<QRectF> zone);
  // Arrow keys on the adjusted selection: moves it, or with Shift resizes it.
  void _fleche(const QKeyEvent& evenement);
  // Puts the colour under the magnifier on the clipboard.
  void _copierCouleur();
  // The pointer's shape for what lies under `position`.
  void _suivreCurseur(QPointF position);
  // The visible rectangle of the window under a surface point, where windows are snapped to.
  std::optional<QRect> _fenetreSous(QPointF position) const;
  QSizeF _tailleImage() const { return QSizeF(image_.size()); }
  // Changes the frame and repaints what differs.
  template <class Changement>
  void _changer(Changement changement);

  OptionsZone options_;
  std::optional<QRectF> ajustee_;
  // A drag of a handle or of the inside: what it holds, where it began, the zone then.
  Prise prise_ = Prise::Aucune;
  QPointF departPrise_;
  QRectF zoneDepart_;
  std::vector<FenetreVisible> fenetres_;
  // The window under the pointer before any drag, and the one under the press that began it.
  std::optional<QRect> survolee_;
  std::optional<QRect> cliquee_;
  QImage image_;
  std::optional<QPointF> debut_;
  std::optional<QPointF> fin_;
  std::optional<QPointF> pointeur_;
  ApercuSelecteur apercu_;
  std::optional<PlacementAppareil> placement_;
  std::optional<PlacementAppareil> enPreparation_;
  // Where the frames go: the surface kept between captures, or, without one, this widget.
  QPointer<SurfaceZone> surface_;
  QWidget* conteneur_ = nullptr;
  QTimer tour_;
  int angle_ = 0;
  bool ferme_ = false;
  bool imagePeinte_ = false;
};

}  // namespace quillax
