#pragma once

#include <QAbstractButton>

namespace quillax {

// An on/off switch: a rounded track holding a round thumb, at the right and on the primary
// colour when on, at the left on an outlined track when off. It toggles when pressed.
class Interrupteur : public QAbstractButton {
 public:
  explicit Interrupteur(QWidget* parent = nullptr);

  QSize sizeHint() const override { return {40, 22}; }
  QColor couleurPiste() const;
  QColor couleurPouce() const;

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  bool hitButton(const QPoint& position) const override { return rect().contains(position); }
};

}  // namespace quillax
