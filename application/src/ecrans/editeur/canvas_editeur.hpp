#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <functional>
#include <optional>
#include <vector>

#include "annotations/apercu_flou.hpp"
#include "annotations/masque.hpp"
#include "ecrans/editeur/modele_editeur.hpp"
#include "noyau/tache.hpp"

class QKeyEvent;

namespace quillax {

// The editor's canvas area: the image fitted and centred inside a margin, painted with its
// objects by the editor's view painter, and the pointer turned into drags, taps and double
// taps in image pixels for the model. Keys go to the keyboard handler it is given, once the
// canvas has the focus (taken by a press on it).
class CanvasEditeur : public QWidget {
  Q_OBJECT

 public:
  static constexpr int marge = 14;
  // The text dialog: the entered text, or nothing when cancelled.
  using DemandeTexte = std::function<Tache<std::optional<QString>>(std::optional<QString> initial)>;
  using GestionTouche = std::function<bool(QKeyEvent*)>;

  CanvasEditeur(ModeleEditeur& modele, DemandeTexte demandeTexte, QWidget* parent = nullptr);

  // The raw image, its reduced copy for pixelation, the reduced copies for blur previews,
  // and optionally the image already scaled for this canvas (imageVue), made elsewhere.
  void definirImages(QImage image, QImage imagePixelisee, annotations::ApercuFlou apercu, QImage vue = {});

  // The image as this canvas shows it at `taille` (device pixels at `ratio`): scaled down
  // smoothly once (from the nearest of `reduites` when given), or nothing when it is shown at
  // its natural size or above.
  static QImage imageVue(const QImage& image, QSize taille, qreal ratio,
                         const annotations::ApercuFlou* reduites = nullptr);
  void definirClavier(GestionTouche gestion) { clavier_ = std::move(gestion); }

  double echelle() const { return echelle_; }
  QPointF origine() const { return origine_; }
  // A point of the drawing region (inside the margin) to the image, clamped to it.
  QPointF _versImage(QPointF p) const;

  // Screen pixels per image pixel: the width fitted up to 4 times, then the height.
  static double _echelle(QSizeF zone, QSizeF image);
  static QPointF _origine(QSizeF zone, QSizeF image, double echelle);

 signals:
  // After every frame painted with the image.
  void peint();

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;

 private:
  enum class Geste { aucun, appui, glisse };

  void _disposer();
  // The background, the image and the saved objects for this view, remade only when one of
  // them changed.
  const QImage& _scene();
  // The object being stretched, when drawn in steps, grown by its new steps only; false when
  // there is none.
  bool _peindreTrait(QPainter& canvas);
  QPointF _dansRegion(const QMouseEvent* evenement) const;
  // The pointer, pressed, is at p: a drag starts once it has gone far enough, and follows it.
  void _suivre(QPointF p);
  double _tolerance() const { return 8 / echelle_; }
  void _surPanDebut(QPointF p);
  void _surPanMaj(QPointF p, QPointF deplacement);
  void _surPanFin();
  void _surTap(QPointF p);
  Tache<void> _surDoubleTap(QPointF p);
  Tache<void> _ajouterTexte(QPointF position);
  Tache<void> _flouter(annotations::ZoneFloue zone);

  ModeleEditeur& modele_;
  DemandeTexte demandeTexte_;
  GestionTouche clavier_;
  QImage image_;
  QImage imagePixelisee_;
  QImage imageEcran_;
  annotations::ApercuFlou apercu_;
  double echelle_ = 1;
  QPointF origine_;
  Geste geste_ = Geste::aucun;
  QPointF appui_;
  QPointF dernier_;
  // Exact blurs being made on a worker, how many have been made, and those the last scene
  // drew as previews.
  std::vector<annotations::ZoneFloue> flousEnCours_;
  int flousFaits_ = 0;
  std::vector<annotations::ZoneFloue> flousManquants_;

  struct CleScene {
    quint64 revision = 0;
    QSize taille;
    double echelle = 0;
    int flousFaits = 0;
    QRgb fond = 0;
    bool operator==(const CleScene&) const = default;
  };
  QImage scene_;
  std::optional<CleScene> cleScene_;

  // The layer of the object being stretched when it is drawn in steps (a pen stroke), in
  // device pixels of the canvas, and how many steps of it are drawn.
  QImage trait_;
  const annotations::Annotation* traitObjet_ = nullptr;
  qsizetype traitEtapes_ = 0;
  QRect traitZone_;
};

}  // namespace quillax
