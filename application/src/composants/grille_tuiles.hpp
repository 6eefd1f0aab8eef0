#pragma once

#include <QLayout>
#include <QList>
#include <QPointer>
#include <QScrollArea>
#include <functional>

namespace quillax {

// Tiles of one height in as many columns as fit without a tile growing wider than its
// maximum, each row filled edge to edge, in reading order.
class DispositionTuiles : public QLayout {
 public:
  DispositionTuiles(int largeurMax, int hauteur, int ecart, QWidget* parent = nullptr);
  ~DispositionTuiles() override;

  int colonnesPour(int largeur) const;
  // Called after each placement of the tiles.
  void apresDisposition(std::function<void()> suite) { apresDisposition_ = std::move(suite); }

  void addItem(QLayoutItem* element) override { elements_.append(element); }
  int count() const override { return static_cast<int>(elements_.size()); }
  QLayoutItem* itemAt(int indice) const override { return elements_.value(indice); }
  QLayoutItem* takeAt(int indice) override;
  Qt::Orientations expandingDirections() const override { return Qt::Horizontal; }
  bool hasHeightForWidth() const override { return true; }
  int heightForWidth(int largeur) const override;
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& zone) override;

 private:
  QList<QLayoutItem*> elements_;
  int largeurMax_;
  int hauteur_;
  int ecart_;
  std::function<void()> apresDisposition_;
};

// A vertically scrolling grid of tiles. It says when a tile comes into view, so that what a
// tile shows is fetched only once someone may see it.
class GrilleTuiles : public QScrollArea {
  Q_OBJECT

 public:
  GrilleTuiles(int largeurMax, int hauteur, int ecart, int marge = 0, QWidget* parent = nullptr);

  void ajouter(QWidget* tuile);
  // Removes and deletes every tile.
  void vider();
  // Shows exactly `tuiles`, in this order: tiles already here are moved, the others added,
  // and the tiles left out deleted.
  void definirTuiles(const QList<QWidget*>& tuiles);
  QList<QWidget*> tuiles() const;
  int colonnes() const;
  bool enVue(const QWidget* tuile) const;

 signals:
  // `tuile` was out of view (or new) and is now at least partly in view.
  void tuileEnVue(QWidget* tuile);

 protected:
  void showEvent(QShowEvent* evenement) override;

 private:
  void verifierVue();

  QWidget* contenu_;
  DispositionTuiles* disposition_;
  QList<QPointer<QWidget>> enVue_;
};

}  // namespace quillax
