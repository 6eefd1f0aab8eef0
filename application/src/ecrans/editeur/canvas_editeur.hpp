#pragma once

#include <QImage>
#include <QPointF>
#include <QWidget>
#include <array>
#include <functional>
#include <optional>
#include <vector>

#include "annotations/apercu_flou.hpp"
#include "annotations/masque.hpp"
#include "ecrans/editeur/modele_editeur.hpp"
#include "ecrans/editeur/vue_editeur.hpp"
#include "noyau/tache.hpp"

class QKeyEvent;
class QScrollBar;
class QWheelEvent;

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

  // The raw image, its reduced copy for pixelation, what blur previews reduce their zones from,
  // and optionally the image already scaled for this canvas (imageVue), made elsewhere.
  void definirImages(QImage image, QImage imagePixelisee, annotations::ApercuFlou apercu, QImage vue = {});

  // The image as this canvas shows it at `taille` (device pixels at `ratio`): scaled down
  // smoothly once (from the nearest of its halvings), or nothing when it is shown at its
  // natural size or above, or when the copy would pass octetsVueMax (a tall page, whose
  // scaled pixels are then made band by band, where they are shown).
  static QImage imageVue(const QImage& image, QSize taille, qreal ratio);
  static constexpr qsizetype octetsVueMax = 48 * 1024 * 1024;
  void definirClavier(GestionTouche gestion) { clavier_ = std::move(gestion); }

  double echelle() const { return echelle_; }
  QPointF origine() const { return origine_; }
  // Zoom and pan: Ctrl+wheel and pinch about the pointer, Ctrl+plus and Ctrl+minus, Ctrl+0 fits,
  // Ctrl+1 shows one image pixel per device pixel; the middle button, Space+drag or the wheel pan.
  const VueEditeur& vue() const { return vue_; }
  // Shown on an axis where the image passes the view, in the margin.
  QScrollBar* barreHorizontale() const { return barres_[0]; }
  QScrollBar* barreVerticale() const { return barres_[1]; }
  // The zoom in percent: image pixels per device pixel.
  double pourcentage() const { return echelle_ * devicePixelRatioF() * 100; }
  void ajusterVue();
  void centPourCent();
  // Zooms by `pas` steps about the region's centre, or about `autour` (widget coordinates).
  void zoomerPas(double pas, std::optional<QPointF> autour = std::nullopt);
  // Brings an image point to the middle of the view.
  void centrerSur(QPointF pointImage);
  // A point of the drawing region (inside the margin) to the image, clamped to it.
  QPointF _versImage(QPointF p) const;

  // Screen pixels per image pixel: the width fitted up to 4 times, then the height.
  static double _echelle(QSizeF zone, QSizeF image);
  static QPointF _origine(QSizeF zone, QSizeF image, double echelle);

 signals:
  // After every frame painted with the image.
  void peint();
  // The zoom or the pan changed.
  void vueChangee();

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void resizeEvent(QResizeEvent* evenement) override;
  void mousePressEvent(QMouseEvent* evenement) override;
  void mouseMoveEvent(QMouseEvent* evenement) override;
  void mouseReleaseEvent(QMouseEvent* evenement) override;
  void mouseDoubleClickEvent(QMouseEvent* evenement) override;
  void keyPressEvent(QKeyEvent* evenement) override;
  void keyReleaseEvent(QKeyEvent* evenement) override;
  void wheelEvent(QWheelEvent* evenement) override;
  bool event(QEvent* evenement) override;

 private:
  enum class Geste { aucun, appui, glisse };

  void _disposer();
  // Takes the view's scale and corner, and shows them.
  void _appliquerVue();
  // The scroll bars' place, range and value from the view.
  void _suivreBarres();
  // The zoom keys; whether the key was one.
  bool _toucheVue(const QKeyEvent* evenement);
  // The background, the image and the saved objects for this view, remade only when one of
  // them changed.
  const QImage& _scene();
  // Whether the canvas is too tall to keep its whole scene (a tall page in its scroll area):
  // it is then painted in bands of hauteurTuile, kept only near what is shown.
  bool _enTuiles() const;
  void _peindreTuiles(QPainter& canvas, const QRect& exposee);
  const QImage& _tuile(int indice);
  // What the scene holds (background, image, saved objects) for the part `partie` of the
  // canvas, on a painter already clipped to it.
  void _peindreScene(QPainter& canvas, const QRect& partie);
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
  VueEditeur vue_;
  std::array<QScrollBar*, 2> barres_{};
  double echelle_ = 1;
  QPointF origine_;
  // Panning with the middle button or Space+drag, from the last position seen.
  std::optional<QPointF> panoramique_;
  bool espace_ = false;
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
    QPointF origine;
    int flousFaits = 0;
    QRgb fond = 0;
    bool operator==(const CleScene&) const = default;
  };
  CleScene _cleScene() const;
  QImage scene_;
  std::optional<CleScene> cleScene_;
  static constexpr int hauteurTuile = 256;
  struct Tuile {
    int indice;
    QImage image;
  };
  std::vector<Tuile> tuiles_;
  std::optional<CleScene> cleTuiles_;
  // Fitted, scaled down, with no whole copy kept: imageEcran_ is made per band.
  bool bandes_ = false;
  QSize tailleEcran_;

  // The layer of the object being stretched when it is drawn in steps (a pen stroke), in
  // device pixels of the canvas, and how many steps of it are drawn.
  QImage trait_;
  const annotations::Annotation* traitObjet_ = nullptr;
  qsizetype traitEtapes_ = 0;
  QRect traitZone_;
};

}  // namespace quillax
