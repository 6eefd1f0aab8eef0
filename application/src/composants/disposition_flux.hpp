/*
 * Declares a layout whose height depends on its width. Qt asks for the height through
 * heightForWidth and places the items through setGeometry, and both run the same private pass, so
 * the two agree on the line breaks.
 */
#pragma once

#include <QLayout>
#include <QList>

namespace quillax {

// Items side by side, wrapping onto further lines when the width runs out.
class DispositionFlux : public QLayout {
 public:
  explicit DispositionFlux(int espacement, QWidget* parent = nullptr);
  ~DispositionFlux() override;

  void addItem(QLayoutItem* element) override;
  int count() const override { return static_cast<int>(elements_.size()); }
  // QList::value gives null for an index out of range, which Qt expects from itemAt at the end.
  QLayoutItem* itemAt(int indice) const override { return elements_.value(indice); }
  QLayoutItem* takeAt(int indice) override;
  Qt::Orientations expandingDirections() const override { return {}; }
  bool hasHeightForWidth() const override { return true; }
  // Measures without moving the items; the height of 0 has no effect, as wrapping depends on the
  // width alone.
  int heightForWidth(int largeur) const override { return disposer(QRect(0, 0, largeur, 0), false); }
  QSize sizeHint() const override { return minimumSize(); }
  QSize minimumSize() const override;
  void setGeometry(const QRect& zone) override;

 private:
  int disposer(const QRect& zone, bool appliquer) const;

  QList<QLayoutItem*> elements_;
  int espacement_;
};

}  // namespace quillax
