#pragma once

#include <QColor>
#include <QPainter>
#include <QRectF>
#include <QTimer>
#include <QWidget>

namespace quillax {

// A small circular progress indicator of unknown length, in the primary colour. It turns
// only while shown.
class IndicateurProgression : public QWidget {
 public:
  // Its turn: this many degrees every frame of this many milliseconds.
  static constexpr int PAS_DEGRES = 12;
  static constexpr int IMAGE_MS = 16;

  explicit IndicateurProgression(int diametre = 24, QWidget* parent = nullptr);

  // Its arc in `boite`, turned by `angle` degrees, for a surface that is not a widget.
  static void dessiner(QPainter& peintre, const QRectF& boite, const QColor& couleur, int angle);

 protected:
  void paintEvent(QPaintEvent* evenement) override;
  void showEvent(QShowEvent* evenement) override;
  void hideEvent(QHideEvent* evenement) override;

 private:
  QTimer minuteur_;
  int angle_ = 0;
};

}  // namespace quillax
