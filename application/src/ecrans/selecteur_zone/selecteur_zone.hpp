#pragma once

#include <QByteArray>
#include <QImage>
#include <QPointF>
#include <QPointer>
#include <QRectF>
#include <QTimer>
#include <QWidget>
#include <optional>

#include "ecrans/selecteur_zone/peintre_selecteur.hpp"
#include "noyau/tache.hpp"

namespace quillax {

class SurfaceZone;

inline const QString TEXTE_IMAGE_ILLISIBLE = QStringLiteral("Image de la capture illisible.");

// The full-screen surface on which the user draws the area of an area capture, over the still
// picture of the display. It closes on the page stack with the rectangle (QRectF from its
// left, top to its right, bottom edge, in picture pixels) or with nothing on Escape.
class EcranSelecteurZone : public QWidget {
  Q_OBJECT

 public:
  explicit EcranSelecteurZone(QByteArray image, QWidget* parent = nullptr);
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
  void keyPressEvent(QKeyEvent* evenement) override;

 private:
  Tache<void> _decoder(QByteArray octets);
  QRect _boiteIndicateur() const;
  // Makes the copies for `placement` off the interface thread, then repaints.
  Tache<void> _preparerCopies(PlacementAppareil placement);
  // Ends a drag: closes with the zone when it is large enough, else removes the selection.
  void _valider(QSizeF taille);
  void _fermer(std::optional<QRectF> zone);
  // Changes the frame and repaints what differs.
  template <class Changement>
  void _changer(Changement changement);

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
